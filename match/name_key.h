#ifndef VORLIX_MATCH_NAME_KEY_H
#define VORLIX_MATCH_NAME_KEY_H

#include <stddef.h>

#include "match/text/ascii_fold.h"

// Writes the name key of `text` (its last backslash-separated component,
// a to z upper-cased) into `key`, which holds LINE_BUF_SIZE bytes.
// Returns the key's length, or -1 (and an empty key) when it does not fit.
int schnipp(char* key, const char* text);
// The same for a text whose length (up to its first NUL) is known.
int name_key_of(char* key, const char* text, size_t length);

#endif
