#ifndef VORLIX_TOOL_GLUE_COMMAND_H
#define VORLIX_TOOL_GLUE_COMMAND_H

// vorlix init SHELL: prints the glue for eval. Returns the exit status.
int command_print_glue(char** args, int count);

#endif
