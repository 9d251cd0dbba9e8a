#ifndef VORLIX_SHELL_HOME_FILE_H
#define VORLIX_SHELL_HOME_FILE_H

#include <string>

// A shell's start-up file: `name` in the value of the variable `var` when
// it is set to an absolute path, else in $HOME with `home_sub` appended,
// by the rule every file of ours follows (xdg_path). False when there is
// no base or the path is too long for one.
bool home_file(std::string* out, const char* var, const char* home_sub, const char* name);

#endif
