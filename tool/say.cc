#include "tool/say.h"

#include <stdio.h>
#include <string.h>

#include "tool/context.h"

enum { LINE_MAX_BYTES = 8192 };

// Writes `text` into `out` with control bytes and backslashes escaped;
// `out` has room for four bytes for each of text's, and one.
static void escape(char* out, const char* text) {
  size_t o = 0;
  for (const char* p = text; *p; p++) {
    unsigned char c = (unsigned char)*p;
    char named = c == '\\' ? '\\' : c == '\n' ? 'n' : c == '\t' ? 't' : c == '\r' ? 'r' : 0;
    if (named) {
      out[o++] = '\\';
      out[o++] = named;
    } else if (c < 0x20 || c == 0x7F) {
      o += (size_t)snprintf(out + o, 5, "\\x%02x", c);
    } else {
      out[o++] = (char)c;
    }
  }
  out[o] = '\0';
}

void put_shown(FILE* out, const char* text, size_t len) {
  char shown[4 * 256 + 1], piece[257];
  for (size_t at = 0; at < len;) {
    size_t n = len - at < 256 ? len - at : 256;
    memcpy(piece, text + at, n);
    piece[n] = '\0';
    // A NUL cannot be in a path; the piece ends there at worst.
    escape(shown, piece);
    (void)fputs(shown, out);
    at += n;
  }
}

void vsay(const char* fmt, va_list args) {
  char line[LINE_MAX_BYTES], shown[4 * LINE_MAX_BYTES + 1];
  vsnprintf(line, sizeof line, fmt, args);
  escape(shown, line);
  // A message that cannot be written has nowhere else to go.
  (void)fprintf(stderr, "vorlix: %s\n", shown);
}

void say(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vsay(fmt, args);
  va_end(args);
}

int usage_error(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vsay(fmt, args);
  va_end(args);
  // Where to read on, not the whole help: the problem stays in view.
  // Standard error: a line that cannot be written has nowhere else to go.
  (void)fputs("Try 'vorlix --help'.\n", stderr);
  return STATUS_USAGE;
}

void say_failure(const SysError* err, const char* path, const char* then) {
  say("%s %s: %s%s", err->step ? err->step : "cannot read", path, sys_error_text(err), then);
}
