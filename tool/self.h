#ifndef VORLIX_TOOL_SELF_H
#define VORLIX_TOOL_SELF_H

#include <stddef.h>

// The absolute path of this program's executable. Returns 0 when unknown.
int self_path(char* out, size_t cap);

#endif
