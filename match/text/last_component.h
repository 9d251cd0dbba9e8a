// The last component of a line: what follows its last separator (a
// backslash in the index, a slash in a path as shown).
#ifndef VORLIX_MATCH_TEXT_LAST_COMPONENT_H
#define VORLIX_MATCH_TEXT_LAST_COMPONENT_H

#include <stddef.h>

enum { INDEX_SEPARATOR = '\\', SHOWN_SEPARATOR = '/' };

// Where the last component of text[0..len) starts: one past its last
// `separator`, or 0 when it holds none.
size_t last_component_start(const char* text, size_t len, char separator);

#endif
