// The shell the user runs vorlix from, for what they are told to type and
// for /init without a shell's name.
#ifndef VORLIX_TOOL_USER_SHELL_H
#define VORLIX_TOOL_USER_SHELL_H

#include "shell/glue.h"

// The glue of the shell this program was started from: the program that
// started it (its parent's executable; for python, the script it runs, as
// xonsh), else the one $SHELL names, where that has glue; else NULL.
const ShellGlue* user_shell();

#endif
