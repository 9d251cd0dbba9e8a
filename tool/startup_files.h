// vorlix /init and vorlix /clear: the one marked line in a shell's
// start-up file that loads the glue.
#ifndef VORLIX_TOOL_STARTUP_FILES_H
#define VORLIX_TOOL_STARTUP_FILES_H

#include <stddef.h>

#include "tool/context.h"

#define STARTUP_MARKER "# added by vorlix /init"

// Adds (or brings up to date) the line for `shell` (NULL: the glue's shell,
// else $SHELL's) that loads the glue with the function named `cmd`.
// Returns the exit status.
int command_init_startup(Context* cx, const char* shell, const char* cmd);
// Removes the marked line. Returns the exit status.
int command_clear_startup(Context* cx, const char* shell);

// `data` with every marked line taken out and `line` (may be NULL) put in
// place of the first one, or at the end after a line end if the file lacks
// its last one. Returns a heap buffer (or NULL when memory runs out) and
// sets *marked to the number of marked lines found.
char* startup_edit(const char* data, size_t len, const char* line, size_t line_len,
                   size_t* out_len, int* marked);

#endif
