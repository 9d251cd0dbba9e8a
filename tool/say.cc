#include "tool/say.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

void say(const char* fmt, ...) {
  char line[8192];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  fprintf(stderr, "vorlix: %s\n", line);
}

void say_failure(const SysError* err, const char* path, const char* then) {
  say("%s %s: %s%s", err->step ? err->step : "cannot read", shown(path), strerror(err->code), then);
}

enum { SHOWN_BUFFERS = 4, SHOWN_SIZE = 4 * 4096 + 16 };

const char* shown_n(const char* text, size_t len) {
  static char buffers[SHOWN_BUFFERS][SHOWN_SIZE];
  static int next = 0;
  char* out = buffers[next];
  next = (next + 1) % SHOWN_BUFFERS;
  size_t o = 0;
  for (size_t i = 0; i < len && o + 5 < SHOWN_SIZE; i++) {
    unsigned char c = (unsigned char)text[i];
    if (c == '\\') {
      out[o++] = '\\', out[o++] = '\\';
    } else if (c == '\n') {
      out[o++] = '\\', out[o++] = 'n';
    } else if (c == '\t') {
      out[o++] = '\\', out[o++] = 't';
    } else if (c == '\r') {
      out[o++] = '\\', out[o++] = 'r';
    } else if (c < 0x20 || c == 0x7F) {
      o += (size_t)snprintf(out + o, 5, "\\x%02x", c);
    } else {
      out[o++] = (char)c;
    }
  }
  out[o] = '\0';
  return out;
}

const char* shown(const char* text) {
  size_t len = 0;
  while (text[len]) len++;
  return shown_n(text, len);
}
