#include "walk/boundaries.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "index/line_rules.h"
#include "index/lines.h"

int boundary_add(BoundaryList* list, const char* line, size_t len, int kind) {
  char* copy = (char*)malloc(len + 1);
  if (!copy) return 0;
  memcpy(copy, line, len);
  copy[len] = '\0';
  list->push_back(Boundary{copy, len, kind});
  return 1;
}

static bool line_before(const Boundary& b, const Line& key) { return line_order(b.line, b.len, key.text, key.len) < 0; }

void boundary_sort(BoundaryList* list) {
  // In the index's order; roots first among equals, so that the repeat
  // dropped is the mount.
  std::sort(list->begin(), list->end(), [](const Boundary& x, const Boundary& y) {
    int c = line_order(x.line, x.len, y.line, y.len);
    return c ? c < 0 : x.kind < y.kind;
  });
  // By hand rather than std::unique: each repeat's copy is freed as it goes.
  size_t kept = 0;
  for (const Boundary& b : *list) {
    const Boundary* last = kept ? &(*list)[kept - 1] : NULL;
    if (last && b.len == last->len && memcmp(b.line, last->line, b.len) == 0) {
      free(b.line);
      continue;
    }
    (*list)[kept++] = b;
  }
  list->resize(kept);
}

// The first boundary not ordered before the given bytes.
static BoundaryList::const_iterator first_not_before(const BoundaryList* list, const char* line, size_t len) {
  return std::lower_bound(list->begin(), list->end(), Line{line, len}, line_before);
}

int boundary_kind(const BoundaryList* list, const char* line, size_t len) {
  auto b = first_not_before(list, line, len);
  if (b == list->end()) return BOUNDARY_NONE;
  return b->len == len && memcmp(b->line, line, len) == 0 ? b->kind : BOUNDARY_NONE;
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
    if (b->len < klen || memcmp(b->line, key, klen) != 0) return 0;
    if (b->len > klen) return 1;
  }
  return 0;
}

void boundary_free(BoundaryList* list) {
  for (const Boundary& b : *list) free(b.line);
  list->clear();
}
