/*
 * Turns absolute paths into index lines and back by swapping slash and backslash, and judges which
 * names and lines are acceptable.
 */
#include "index/line_rules.h"

#include <limits.h>
#include <string.h>

int index_name_allowed(const char* name, size_t len) {
  for (size_t i = 0; i < len; i++) {
    char c = name[i];
    if (c == '\\' || c == '\n' || c == '\r') return 0;
  }
  return 1;
}

static int refuse(LineRefusal* why, LineRefusal reason) {
  if (why) *why = reason;
  return -1;
}

// A backslash already in the path is refused, since the way back would make it a slash. Every
// check precedes the first write, so a refusal leaves `line` untouched; success writes len + 1
// bytes.
int index_line_for_path(char* line, const char* path, size_t len, LineRefusal* why) {
  if (len == 0 || path[0] != '/') return refuse(why, LINE_NOT_ABSOLUTE);
  if (!index_name_allowed(path, len)) return refuse(why, LINE_BAD_NAME);
  if (memchr(path, '\0', len)) return refuse(why, LINE_BAD_NAME);
  if (len > INDEX_LINE_MAX) return refuse(why, LINE_TOO_LONG);
  for (size_t i = 0; i < len; i++) line[i] = path[i] == '/' ? '\\' : path[i];
  line[len] = '\0';
  if (why) *why = LINE_OK;
  return (int)len;
}

void index_path_for_line(char* path, const char* line, size_t len) {
  for (size_t i = 0; i < len; i++) path[i] = line[i] == '\\' ? '/' : line[i];
  path[len] = '\0';
}

// One final CR is left out of the length: \a\b and a CR give 4. 0 means the line is no entry.
size_t index_entry_len(const char* line, size_t len) {
  size_t n = len > 0 && line[len - 1] == '\r' ? len - 1 : len;
  if (n == 0 || n > INDEX_LINE_MAX || line[0] != '\\') return 0;
  if (memchr(line, '\r', n) || memchr(line, '\0', n)) return 0;
  for (size_t at = 1, next; at < n; at = next + 1) {
    const char* sep = (const char*)memchr(line + at, '\\', n - at);
    next = sep ? (size_t)(sep - line) : n;
    if (next - at > NAME_MAX) return 0;
  }
  return n;
}

int index_name_typeable(const char* name, size_t len) {
  for (size_t i = 0; i < len; i++) {
    // Where char is signed, UTF-8 bytes from 0x80 up would otherwise be negative and refused as
    // control characters.
    unsigned char c = (unsigned char)name[i];
    if (c < 0x20 || c == 0x7f) return 0;
  }
  return 1;
}
