// Path names: how long they may be, their directory part, and where the
// XDG rules put a file of ours.
#ifndef VORLIX_SYS_PATH_H
#define VORLIX_SYS_PATH_H

#include <limits.h>
#include <stddef.h>

#include <string>
#include <string_view>

// The longest path the program keeps, with its NUL: what realpath and
// getcwd may write.
enum { SYS_PATH_MAX = PATH_MAX };

// The directory part of `path` ("." when it has none).
std::string path_dir(const char* path);

// The last component of `path`: what follows its last slash, all of it
// when it has none (empty after a final slash). A view of path's own tail,
// so of a NUL-terminated path it is NUL-terminated too. The engine's lines
// have match/text/last_component.h, which this room does not reach.
std::string_view path_name(std::string_view path);

// BASE/name, where BASE is $var when it is set to an absolute path, else
// $HOME followed by `home_sub` (var may be NULL: always the latter). A HOME
// that is unset, empty or not absolute names nothing; trailing slashes of
// BASE go, so that messages show one slash. Empty when there is no BASE.
//   xdg_path("XDG_DATA_HOME", "/.local/share", "vorlix/index")
std::string xdg_path(const char* var, const char* home_sub, const char* name);

// Copies `path` into a fixed buffer of `cap` bytes, for the callers that
// still keep one; 0 when it is empty or does not fit.
int path_copy_out(const std::string& path, char* out, size_t cap);

#endif
