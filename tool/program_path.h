// Where this program's executable is, for the glue and the start-up line,
// which name it by its absolute path, and for finding the engine beside it.
#ifndef VORLIX_TOOL_PROGRAM_PATH_H
#define VORLIX_TOOL_PROGRAM_PATH_H

#include <stddef.h>

// Keeps the name the program was started by (argv[0]) for program_path.
void program_path_note(const char* argv0);

// The real absolute path of this program: the kernel's word for it where
// /proc is mounted, else the name it was started by, through PATH when it
// holds no slash, as the shell found it. Returns 0 when unknown.
int program_path(char* out, size_t cap);

#endif
