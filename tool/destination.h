// How a lookup's destination reaches the shell.
#ifndef VORLIX_TOOL_DESTINATION_H
#define VORLIX_TOOL_DESTINATION_H

#include <stddef.h>

#include "tool/context.h"

// The glue reads fd 3 and changes directory only when the text ends with
// this marker, so a cut-off write can never send it somewhere else.
#define DESTINATION_MARKER "\nvorlix-cd"

// Hands `path` to the shell: on fd 3 with the marker when the glue called,
// else as a line on standard output. Returns STATUS_CHANGED, or
// STATUS_NOTHING when it cannot be written.
int destination_emit(const Context* cx, const char* path, size_t len);

#endif
