#ifndef VORLIX_TOOL_VISIT_H
#define VORLIX_TOOL_VISIT_H

#include "tool/context.h"

// Records the current directory in the visits file, silently: the shell's
// hook calls it at every change of directory. Always returns 0.
int command_visit(Context* cx);

#endif
