#ifndef VORLIX_TOOL_USAGE_H
#define VORLIX_TOOL_USAGE_H

#include <stdio.h>

// Every command, one line each.
void usage_print(FILE* out);

// Says what was wrong, then the usage, on standard error; returns STATUS_USAGE.
int usage_error(const char* fmt, const char* arg);

#endif
