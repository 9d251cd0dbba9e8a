// Folders made below the current directory since the index last saw it
// (a clone, an mkdir): a lookup by name offers them beside the index's.
#ifndef VORLIX_TOOL_NEW_FOLDERS_H
#define VORLIX_TOOL_NEW_FOLDERS_H

#include <string>
#include <unordered_set>

#include "index/narrow.h"

// Adds to `c` the subdirectories of the current directory (one level; a
// hidden one only when the name asked for starts with a dot) that the
// engine's rule and c's words let match `engine_name` and that `c` does
// not hold yet, and puts their lines into `added`. Ranks `c` again. Returns
// 0 when memory runs out (c then holds what it held).
int add_new_folders(Candidates* c, const char* engine_name, int exact, std::unordered_set<std::string>* added);

#endif
