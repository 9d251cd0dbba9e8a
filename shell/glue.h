// The lines each shell loads: the vorlix function, completion and the
// visits hook, naming the program by its absolute path.
#ifndef VORLIX_SHELL_GLUE_H
#define VORLIX_SHELL_GLUE_H

#include <stdio.h>

// A shell's glue, printed with the program's path quoted for that shell.
struct ShellGlue {
  const char* name;  // bash, zsh, fish
  const char* text;  // shell/vorlix.SHELL, with @VORLIX@ where the path goes
  void (*quote)(FILE* out, const char* path);
  // The start-up file's path under HOME (and the variables that move it).
  int (*startup_file)(char* out, size_t cap);
  // The line the start-up file gets, with @VORLIX@ for the quoted path.
  const char* load_line;
};

extern const ShellGlue kBashGlue;
extern const ShellGlue kZshGlue;
extern const ShellGlue kFishGlue;

// The glue of a shell by name, or NULL.
const ShellGlue* glue_for(const char* shell);

// Writes `text` with every @VORLIX@ replaced by the quoted `path`.
void glue_expand(FILE* out, const ShellGlue* g, const char* text, const char* path);

// The path in single quotes as sh reads it: ' becomes '\''.
void quote_posix(FILE* out, const char* path);

#endif
