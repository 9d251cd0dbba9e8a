#ifndef VORLIX_SHELL_HOME_FILE_H
#define VORLIX_SHELL_HOME_FILE_H

#include <stddef.h>

// A shell's start-up file: `name` in the value of the variable `var` when
// it is set to an absolute path, else in $HOME with `home_sub` appended,
// by the rule every file of ours follows (xdg_path). Returns 0 when there
// is no base or it does not fit.
int home_file(char* out, size_t cap, const char* var, const char* home_sub, const char* name);

#endif
