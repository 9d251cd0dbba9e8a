// Completions for the shells: the words typed after vorlix, the last one
// being completed; one completion per line on standard output.
#ifndef VORLIX_TOOL_COMPLETE_H
#define VORLIX_TOOL_COMPLETE_H

#include <stddef.h>

#include "index/narrow.h"
#include "tool/context.h"

// Returns 0 (nothing goes wrong that a shell should hear of).
int command_complete(Context* cx, char** words, int count);

// Writes the distinct last components of ranked candidates, best first.
void complete_components(const Candidates* c, void (*emit)(void* ctx, const char* s, size_t n),
                         void* ctx);

#endif
