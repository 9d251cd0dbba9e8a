// The distinct last components of a list of lines, for keeping one line
// per name while narrowing: completion offers names, and a short name can
// be in thousands of lines but only hundreds of names.
#ifndef VORLIX_INDEX_NAME_TABLE_H
#define VORLIX_INDEX_NAME_TABLE_H

#include <stddef.h>

#include <string_view>
#include <vector>

#include "index/lines.h"

struct NameTable {
  std::vector<size_t> slots;  // an item's index + 1, 0 when empty; a power of two of them
  size_t count = 0;
};

// The last component of a line: what follows its last backslash.
std::string_view line_last_component(const char* text, size_t len);

// Finds the item of `items` whose last component is `name`; when there is
// none, notes that item `fresh` (the next one the caller adds) holds it.
// *at is the item's index, or `fresh`. Returns 0 when memory runs out.
int name_table_place(NameTable* t, const std::vector<Line>& items, std::string_view name,
                     size_t fresh, size_t* at);

void name_table_free(NameTable* t);

#endif
