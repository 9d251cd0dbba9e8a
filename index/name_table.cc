#include "index/name_table.h"

#include <string.h>

#include <functional>


enum { FIRST_SLOTS = 256 };

std::string_view line_last_component(const char* text, size_t len) {
  const char* slash = (const char*)memrchr(text, '\\', len);
  const char* comp = slash ? slash + 1 : text;
  return std::string_view(comp, len - (size_t)(comp - text));
}

static size_t name_hash(std::string_view name) { return std::hash<std::string_view>()(name); }

// Open addressing with linear probing: the slot where `name` is, or the
// empty one where it would go.
static size_t probe(const NameTable* t, const std::vector<Line>& items, std::string_view name) {
  size_t mask = t->slots.size() - 1;
  for (size_t i = name_hash(name) & mask;; i = (i + 1) & mask) {
    size_t s = t->slots[i];
    if (s == 0) return i;
    const Line& l = items[s - 1];
    if (line_last_component(l.text, l.len) == name) return i;
  }
}

// Twice the slots (or the first ones), every name placed again; kept at
// most half full so that probes stay short.
static int grow(NameTable* t, const std::vector<Line>& items) {
  size_t n = t->slots.empty() ? (size_t)FIRST_SLOTS : t->slots.size() * 2;
  std::vector<size_t> old;
  old.swap(t->slots);
  t->slots.assign(n, 0);
  for (size_t s : old) {
    if (s == 0) continue;
    const Line& l = items[s - 1];
    t->slots[probe(t, items, line_last_component(l.text, l.len))] = s;
  }
  return 1;
}

int name_table_place(NameTable* t, const std::vector<Line>& items, std::string_view name,
                     size_t fresh, size_t* at) {
  if ((t->count + 1) * 2 > t->slots.size() && !grow(t, items)) return 0;
  size_t i = probe(t, items, name);
  if (t->slots[i] != 0) {
    *at = t->slots[i] - 1;
    return 1;
  }
  t->slots[i] = fresh + 1;
  t->count++;
  *at = fresh;
  return 1;
}

void name_table_free(NameTable* t) {
  t->slots = std::vector<size_t>();
  t->count = 0;
}
