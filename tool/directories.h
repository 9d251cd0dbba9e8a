// vorlix md DIR and vorlix rd DIR.
#ifndef VORLIX_TOOL_DIRECTORIES_H
#define VORLIX_TOOL_DIRECTORIES_H

#include "tool/context.h"

// Makes DIR, then adds its line to the index. Returns the exit status.
int command_md(Context* cx, const char* dir);
// Removes DIR, then takes its line out of the index. Returns the exit status.
int command_rd(Context* cx, const char* dir);

#endif
