// Putting the names file (index/names_format.h) beside the index.
#ifndef VORLIX_INDEX_NAMES_WRITE_H
#define VORLIX_INDEX_NAMES_WRITE_H

#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>

#include "index/names_build.h"

// Writes `image` (made for an index of `index_size` bytes) as the names
// file of the index file `target` (its real path, under the index's
// lock), naming the index as it now stands: a temporary file renamed into
// place. One that cannot be written, or an index that is no longer that
// size, leaves no names file, so that none is left that a later lookup
// might trust. With `built_from`, the index must also still be the very
// file of that status (one changed behind our back while the file was made
// gets none). True when it was written.
bool names_file_store(const char* target, uint64_t index_size, NamesImage* image,
                      const struct stat* built_from = nullptr);

// Builds and stores the names file of the index file `target`, whose
// contents are `data`.
bool names_file_write(const char* target, const char* data, size_t len);

#endif
