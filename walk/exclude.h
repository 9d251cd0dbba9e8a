// The exclusion patterns: one per line in the user's exclude file, # starts
// a comment, blank lines ignored.
#ifndef VORLIX_WALK_EXCLUDE_H
#define VORLIX_WALK_EXCLUDE_H

#include <stddef.h>

#include "sys/error.h"

struct ExcludeList {
  char** patterns;
  int count;
  int cap;
};

// Adds the patterns of the file at `path`; a missing file adds none.
// Fails when it exists but cannot be read, or memory runs out.
int exclude_load(ExcludeList* list, const char* path, SysError* err);
int exclude_add(ExcludeList* list, const char* pattern);
void exclude_free(ExcludeList* list);

// 1 when a directory with this name and absolute path is excluded: a
// pattern with a slash is matched against the whole path, any other
// against the name (fnmatch rules).
int exclude_matches(const char* const* patterns, int count, const char* name, const char* path);

#endif
