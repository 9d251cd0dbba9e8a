// Where the files live.
#ifndef VORLIX_INDEX_PATHS_H
#define VORLIX_INDEX_PATHS_H

#include <string>

// The index: $VORLIX_INDEX when set and not empty, else
// ${XDG_DATA_HOME:-$HOME/.local/share}/vorlix/index (an XDG_DATA_HOME that is
// not absolute is ignored, as the XDG rules say). Empty when it cannot be
// named (no absolute HOME) or is longer than a path may be.
std::string index_file_path();
// The variable whose value names the index by index_file_path's rules
// ("VORLIX_INDEX", "XDG_DATA_HOME" or "HOME"); NULL when none does.
const char* index_path_variable();
// The visits file beside it: the index's path with ".visits" added.
std::string visits_file_path(const std::string& index_path);
// The use store beside it: the index's path with ".uses" added.
std::string uses_file_path(const std::string& index_path);
// ${XDG_CONFIG_HOME:-$HOME/.config}/vorlix/NAME, with the same rules.
std::string config_file_path(const char* name);

#endif
