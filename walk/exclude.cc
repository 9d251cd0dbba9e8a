#include "walk/exclude.h"

#include <errno.h>
#include <fnmatch.h>
#include <string.h>

#include "sys/file_io.h"

void exclude_add(ExcludeList* list, const char* pattern) {
  size_t len = strlen(pattern);
  // "build/" means the directory named build, as in other ignore files.
  while (len > 1 && pattern[len - 1] == '/') len--;
  if (len > 0) list->patterns.emplace_back(pattern, len);
}

static int is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Adds one line of the file: trimmed, and nothing for a blank or comment line.
static void add_line(ExcludeList* list, char* line, size_t len) {
  size_t start = 0;
  while (start < len && is_blank(line[start])) start++;
  while (len > start && is_blank(line[len - 1])) len--;
  if (start == len || line[start] == '#') return;
  line[len] = '\0';
  exclude_add(list, line + start);
}

int exclude_load(ExcludeList* list, const char* path, SysError* err) {
  Bytes text;
  SysError why = {0, NULL};
  if (!read_file(path, &text, &why))
    return why.code == ENOENT || why.code == ENOTDIR || sys_fail(err, why.code, why.step);
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); i++) {
    if (i < text.size() && text[i] != '\n') continue;
    add_line(list, text.data() + start, i - start);
    start = i + 1;
  }
  return 1;
}

int exclude_matches(const std::string* patterns, size_t count, const char* name, const char* path) {
  for (size_t i = 0; i < count; i++) {
    const char* p = patterns[i].c_str();
    // FNM_PATHNAME keeps a * inside one component, as a shell glob does.
    if (strchr(p, '/') ? fnmatch(p, path, FNM_PATHNAME) == 0 : fnmatch(p, name, 0) == 0) return 1;
  }
  return 0;
}
