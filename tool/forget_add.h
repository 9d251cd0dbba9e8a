// vorlix /forget DIR... and vorlix /add DIR...: the index changed by hand,
// the directories themselves left as they are.
#ifndef VORLIX_TOOL_FORGET_ADD_H
#define VORLIX_TOOL_FORGET_ADD_H

#include "tool/context.h"

// Takes each DIR and every entry below it out of the index and the visits
// (a DIR that is gone is named by its path as written, made absolute).
// Returns the exit status.
int command_forget(Context* cx, char** dirs, int count);

// Adds each existing DIR by its real path; "-" reads paths one a line
// from standard input, and those that name no directory are counted and
// skipped. Returns the exit status.
int command_add(Context* cx, char** dirs, int count);

#endif
