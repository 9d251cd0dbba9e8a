// The last component of an index line, as a view into the line.
#ifndef VORLIX_INDEX_LINE_COMPONENT_H
#define VORLIX_INDEX_LINE_COMPONENT_H

#include <stddef.h>

#include <string_view>

// What follows the line's last backslash: all of it when it holds none.
std::string_view line_last_component(const char* text, size_t len);

#endif
