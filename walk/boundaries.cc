#include "walk/boundaries.h"

#include <stdlib.h>
#include <string.h>

#include "index/line_rules.h"

int boundary_add(BoundaryList* list, const char* line, size_t len, int kind) {
  if (list->count == list->cap) {
    size_t cap = list->cap ? list->cap * 2 : 16;
    Boundary* grown = (Boundary*)realloc(list->items, sizeof(Boundary) * cap);
    if (!grown) return 0;
    list->items = grown;
    list->cap = cap;
  }
  char* copy = (char*)malloc(len + 1);
  if (!copy) return 0;
  memcpy(copy, line, len);
  copy[len] = '\0';
  list->items[list->count++] = Boundary{copy, len, kind};
  return 1;
}

// Unsigned bytes, a leading part first: the order of the index itself.
static int compare_lines(const char* a, size_t alen, const char* b, size_t blen) {
  int c = memcmp(a, b, alen < blen ? alen : blen);
  if (c) return c;
  return alen < blen ? -1 : alen > blen;
}

static int compare_boundaries(const void* a, const void* b) {
  const Boundary* x = (const Boundary*)a;
  const Boundary* y = (const Boundary*)b;
  int c = compare_lines(x->line, x->len, y->line, y->len);
  // Roots first among equals, so that the repeat dropped is the mount.
  return c ? c : x->kind - y->kind;
}

void boundary_sort(BoundaryList* list) {
  if (list->count == 0) return;
  qsort(list->items, list->count, sizeof(Boundary), compare_boundaries);
  size_t kept = 1;
  for (size_t i = 1; i < list->count; i++) {
    Boundary* last = &list->items[kept - 1];
    Boundary* b = &list->items[i];
    if (b->len == last->len && memcmp(b->line, last->line, b->len) == 0) {
      free(b->line);
      continue;
    }
    list->items[kept++] = *b;
  }
  list->count = kept;
}

// The first boundary not ordered before the given bytes.
static size_t lower_bound(const BoundaryList* list, const char* line, size_t len) {
  size_t lo = 0, hi = list->count;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    const Boundary* b = &list->items[mid];
    if (compare_lines(b->line, b->len, line, len) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

int boundary_kind(const BoundaryList* list, const char* line, size_t len) {
  size_t i = lower_bound(list, line, len);
  if (i == list->count) return BOUNDARY_NONE;
  const Boundary* b = &list->items[i];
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
  for (size_t i = lower_bound(list, key, klen); i < list->count; i++) {
    const Boundary* b = &list->items[i];
    if (b->len < klen || memcmp(b->line, key, klen) != 0) return 0;
    if (b->len > klen) return 1;
  }
  return 0;
}

void boundary_free(BoundaryList* list) {
  for (size_t i = 0; i < list->count; i++) free(list->items[i].line);
  free(list->items);
  list->items = NULL;
  list->count = list->cap = 0;
}
