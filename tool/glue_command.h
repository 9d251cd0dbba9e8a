#ifndef VORLIX_TOOL_GLUE_COMMAND_H
#define VORLIX_TOOL_GLUE_COMMAND_H

#include "tool/context.h"

// vorlix init SHELL: prints the glue for eval. Returns the exit status.
int command_print_glue(Context* cx, char** args, int count);

#endif
