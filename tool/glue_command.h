#ifndef VORLIX_TOOL_GLUE_COMMAND_H
#define VORLIX_TOOL_GLUE_COMMAND_H

#include <string>

#include "shell/glue.h"

// vorlix init SHELL [--jump] [--cmd NAME]: prints the glue for eval.
// Returns the exit status.
int command_print_glue(char** args, int count);

// The words of init and /init: at most one shell name, --jump and --cmd
// NAME, in any order. Returns 0 with *shell (NULL: none given), *cmd (the
// default name unless given) and *jump set, or a usage error's status.
int glue_words(const char* command, char** args, int count, const char** shell, const char** cmd,
               int* jump);

// A usage error's status when `cmd` cannot name the function in g's shell,
// else 0.
int glue_name_refused(const ShellGlue* g, const char* cmd);
// The same, and with `jump` for the name of the function that always
// lists, `cmd` followed by i.
int glue_jump_name_refused(const ShellGlue* g, const char* cmd, int jump);

// The usage error for a shell that has no glue; returns its status.
int no_glue_for(const char* shell);

// This program's absolute path, for the glue to call it by; empty after
// saying that it cannot be told.
std::string glue_program_path();

#endif
