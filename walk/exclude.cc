#include "walk/exclude.h"

#include <errno.h>
#include <fnmatch.h>
#include <stdlib.h>
#include <string.h>

#include "sys/file_io.h"

int exclude_add(ExcludeList* list, const char* pattern) {
  size_t len = strlen(pattern);
  // "build/" means the directory named build, as in other ignore files.
  while (len > 1 && pattern[len - 1] == '/') len--;
  if (len == 0) return 1;
  char* copy = (char*)malloc(len + 1);
  if (!copy) return 0;
  memcpy(copy, pattern, len);
  copy[len] = '\0';
  list->patterns.push_back(copy);
  return 1;
}

static int is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Adds one line of the file: trimmed, and nothing for a blank or comment line.
static int add_line(ExcludeList* list, char* line, size_t len) {
  size_t start = 0;
  while (start < len && is_blank(line[start])) start++;
  while (len > start && is_blank(line[len - 1])) len--;
  if (start == len || line[start] == '#') return 1;
  line[len] = '\0';
  return exclude_add(list, line + start);
}

int exclude_load(ExcludeList* list, const char* path, SysError* err) {
  Bytes text;
  SysError why = {0, NULL};
  if (!read_file(path, &text, &why))
    return why.code == ENOENT || why.code == ENOTDIR || sys_fail(err, why.code, why.step);
  int ok = 1;
  size_t start = 0;
  for (size_t i = 0; i <= text.size() && ok; i++) {
    if (i < text.size() && text[i] != '\n') continue;
    ok = add_line(list, text.data() + start, i - start) || sys_fail(err, ENOMEM, "cannot read");
    start = i + 1;
  }
  return ok;
}

void exclude_free(ExcludeList* list) {
  for (char* p : list->patterns) free(p);
  list->patterns.clear();
}

int exclude_matches(const char* const* patterns, int count, const char* name, const char* path) {
  for (int i = 0; i < count; i++) {
    const char* p = patterns[i];
    // FNM_PATHNAME keeps a * inside one component, as a shell glob does.
    if (strchr(p, '/') ? fnmatch(p, path, FNM_PATHNAME) == 0 : fnmatch(p, name, 0) == 0) return 1;
  }
  return 0;
}
