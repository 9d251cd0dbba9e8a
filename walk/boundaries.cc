#include "walk/boundaries.h"

#include <string.h>

#include <algorithm>

#include "index/line_rules.h"
#include "index/lines.h"

void boundary_add(BoundaryList* list, const char* line, size_t len, int kind) {
  list->push_back(Boundary{std::string(line, len), kind});
}

static bool line_before(const Boundary& b, const Line& key) {
  return line_order(b.line.data(), b.line.size(), key.text, key.len) < 0;
}

void boundary_sort(BoundaryList* list) {
  // In the index's order; roots first among equals, so that the repeat
  // dropped is the mount.
  std::sort(list->begin(), list->end(), [](const Boundary& x, const Boundary& y) {
    int c = line_order(x.line.data(), x.line.size(), y.line.data(), y.line.size());
    return c ? c < 0 : x.kind < y.kind;
  });
  auto same = [](const Boundary& a, const Boundary& b) { return a.line == b.line; };
  list->erase(std::unique(list->begin(), list->end(), same), list->end());
}

// The first boundary not ordered before the given bytes.
static BoundaryList::const_iterator first_not_before(const BoundaryList* list, const char* line, size_t len) {
  return std::lower_bound(list->begin(), list->end(), Line{line, len}, line_before);
}

int boundary_kind(const BoundaryList* list, const char* line, size_t len) {
  auto b = first_not_before(list, line, len);
  if (b == list->end()) return BOUNDARY_NONE;
  return b->line.size() == len && memcmp(b->line.data(), line, len) == 0 ? b->kind : BOUNDARY_NONE;
}

int boundary_below(const BoundaryList* list, const char* line, size_t len) {
  // Everything below \a starts with \a\ and sorts right from there on;
  // everything below the root line \ starts with \ alone.
  char key[INDEX_LINE_MAX + 2];
  if (len > INDEX_LINE_MAX) return 0;
  memcpy(key, line, len);
  size_t klen = len;
  if (len > 1) key[klen++] = '\\';
  for (auto b = first_not_before(list, key, klen); b != list->end(); ++b) {
    if (b->line.size() < klen || memcmp(b->line.data(), key, klen) != 0) return 0;
    if (b->line.size() > klen) return 1;
  }
  return 0;
}
