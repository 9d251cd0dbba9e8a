// Where the files live.
#ifndef VORLIX_INDEX_PATHS_H
#define VORLIX_INDEX_PATHS_H

#include <stddef.h>

// The index: $VORLIX_INDEX when set and not empty, else
// ${XDG_DATA_HOME:-$HOME/.local/share}/vorlix/index (an XDG_DATA_HOME that is
// not absolute is ignored, as the XDG rules say). Returns 0 when it cannot be
// named (no absolute HOME) or does not fit.
int index_file_path(char* out, size_t cap);
// The visits file beside it: the index's path with ".visits" added.
int visits_file_path(const char* index_path, char* out, size_t cap);
// The use store beside it: the index's path with ".uses" added.
int uses_file_path(const char* index_path, char* out, size_t cap);
// ${XDG_CONFIG_HOME:-$HOME/.config}/vorlix/NAME, with the same rules.
int config_file_path(const char* name, char* out, size_t cap);

#endif
