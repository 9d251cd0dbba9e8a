// The exclusion patterns: one per line in the user's exclude file, # starts
// a comment, blank lines ignored.
#ifndef VORLIX_WALK_EXCLUDE_H
#define VORLIX_WALK_EXCLUDE_H

#include <stddef.h>

#include <string>
#include <vector>

#include "sys/error.h"

struct ExcludeList {
  std::vector<std::string> patterns;
};

// Adds the patterns of the file at `path`; a missing file adds none.
// Fails when it exists but cannot be read.
int exclude_load(ExcludeList* list, const char* path, SysError* err);
void exclude_add(ExcludeList* list, const char* pattern);

// 1 when a directory with this name and absolute path is excluded: a
// pattern with a slash is matched against the whole path, any other
// against the name (fnmatch rules).
int exclude_matches(const std::string* patterns, size_t count, const char* name, const char* path);

#endif
