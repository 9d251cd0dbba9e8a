// Path names: how long they may be, their directory part, and where the
// XDG rules put a file of ours.
#ifndef VORLIX_SYS_PATH_H
#define VORLIX_SYS_PATH_H

#include <limits.h>
#include <stddef.h>

// The longest path the program keeps, with its NUL: what realpath and
// getcwd may write.
enum { SYS_PATH_MAX = PATH_MAX };

// The directory part of `path` ("." when it has none) into `out`, which has
// room for at least strlen(path) + 1 bytes.
void path_dir(const char* path, char* out);

// BASE/name, where BASE is $var when it is set to an absolute path, else
// $HOME followed by `home_sub` (var may be NULL: always the latter). A HOME
// that is unset, empty or not absolute names nothing; trailing slashes of
// BASE go, so that messages show one slash. Returns 0 when there is no
// BASE or the path does not fit in `cap`.
//   xdg_path("XDG_DATA_HOME", "/.local/share", "vorlix/index", ...)
int xdg_path(const char* var, const char* home_sub, const char* name, char* out, size_t cap);

#endif
