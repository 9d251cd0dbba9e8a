// Which of many index lines name a directory that exists. One stat after
// another was most of what /list of a short name cost at a large index;
// a long list is checked by several threads at once.
#ifndef VORLIX_TOOL_EXISTING_DIRS_H
#define VORLIX_TOOL_EXISTING_DIRS_H

#include <stddef.h>

#include <vector>

#include "index/lines.h"

// Sets (*is_dir)[i] to 1 when lines[i] (at most INDEX_LINE_MAX bytes)
// names an existing directory, else 0.
void existing_dirs(const Line* lines, size_t count, std::vector<unsigned char>* is_dir);

#endif
