#include "index/lines.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

size_t line_without_cr(const char* text, size_t len) {
  return len > 0 && text[len - 1] == '\r' ? len - 1 : len;
}

int line_list_push(LineList* list, const char* text, size_t len) {
  if (list->count == list->cap) {
    size_t cap = list->cap ? list->cap * 2 : 1024;
    if (cap > SIZE_MAX / sizeof(Line)) return 0;
    Line* items = (Line*)realloc(list->items, cap * sizeof(Line));
    if (!items) return 0;
    list->items = items;
    list->cap = cap;
  }
  list->items[list->count].text = text;
  list->items[list->count].len = len;
  list->count++;
  return 1;
}

int line_list_split(LineList* list, const char* data, size_t len) {
  const char* p = data;
  const char* end = data + len;
  while (p < end) {
    const char* lf = (const char*)memchr(p, '\n', (size_t)(end - p));
    const char* stop = lf ? lf : end;
    if (!line_list_push(list, p, (size_t)(stop - p))) return 0;
    p = lf ? lf + 1 : end;
  }
  return 1;
}

int line_compare(const void* a, const void* b) {
  const Line* x = (const Line*)a;
  const Line* y = (const Line*)b;
  size_t n = x->len < y->len ? x->len : y->len;
  int c = n ? memcmp(x->text, y->text, n) : 0;
  if (c != 0) return c;
  return x->len < y->len ? -1 : x->len > y->len ? 1 : 0;
}

static int same_line(const Line* x, const Line* y) {
  return x->len == y->len && (x->len == 0 || memcmp(x->text, y->text, x->len) == 0);
}

// How many lines at the front are in order already.
static size_t sorted_prefix(const Line* items, size_t count) {
  size_t k = 1;
  while (k < count && line_compare(&items[k - 1], &items[k]) <= 0) k++;
  return k;
}

// Merges the sorted runs [0, mid) and [mid, count) in place through a copy
// of the first. 0 when there is no memory for the copy.
static int merge_runs(Line* items, size_t mid, size_t count) {
  Line* left = (Line*)malloc(mid * sizeof(Line));
  if (!left) return 0;
  memcpy(left, items, mid * sizeof(Line));
  size_t i = 0, j = mid, out = 0;
  while (i < mid && j < count) items[out++] = line_compare(&items[j], &left[i]) < 0 ? items[j++] : left[i++];
  while (i < mid) items[out++] = left[i++];
  free(left);
  return 1;
}

// How many lines at the back are in order already, leaving the first `keep`.
static size_t sorted_suffix(const Line* items, size_t count, size_t keep) {
  size_t k = 1;
  while (count - k > keep && line_compare(&items[count - k - 1], &items[count - k]) <= 0) k++;
  return k;
}

void line_list_sort_unique(LineList* list) {
  if (list->count < 2) return;
  // An index is kept sorted, and a scan adds the walk's lines sorted after
  // the visits: a long sorted run, a few lines, another run. Only the few
  // need sorting, then linear merges.
  size_t run = sorted_prefix(list->items, list->count);
  if (run < list->count) {
    size_t tail = list->count - sorted_suffix(list->items, list->count, run);
    qsort(list->items + run, tail - run, sizeof(Line), line_compare);
    if (!merge_runs(list->items, run, tail) || !merge_runs(list->items, tail, list->count))
      qsort(list->items, list->count, sizeof(Line), line_compare);
  }
  size_t kept = 1;
  for (size_t i = 1; i < list->count; i++) {
    if (!same_line(&list->items[kept - 1], &list->items[i])) list->items[kept++] = list->items[i];
  }
  list->count = kept;
}

void line_list_filter(LineList* list, int (*drop)(const Line* line, void* ctx), void* ctx) {
  size_t kept = 0;
  for (size_t i = 0; i < list->count; i++) {
    if (!drop(&list->items[i], ctx)) list->items[kept++] = list->items[i];
  }
  list->count = kept;
}

char* line_list_join(const LineList* list, size_t* len) {
  size_t total = 0;
  for (size_t i = 0; i < list->count; i++) {
    if (list->items[i].len >= SIZE_MAX - total) return NULL;
    total += list->items[i].len + 1;
  }
  // One byte more so that an empty list still gets a buffer of its own.
  char* out = (char*)malloc(total + 1);
  if (!out) return NULL;
  char* p = out;
  for (size_t i = 0; i < list->count; i++) {
    if (list->items[i].len) memcpy(p, list->items[i].text, list->items[i].len);
    p += list->items[i].len;
    *p++ = '\n';
  }
  *len = total;
  return out;
}

void line_list_free(LineList* list) {
  free(list->items);
  list->items = NULL;
  list->count = list->cap = 0;
}

int line_at_or_below(const char* line, size_t len, const char* dir, size_t dir_len) {
  // An empty dir names nothing; it must not stand for the root.
  if (dir_len == 0) return 0;
  // "\a\" is "\a"; "\" strips to nothing, which every absolute line starts with.
  while (dir_len > 0 && dir[dir_len - 1] == '\\') dir_len--;
  if (dir_len == 0) return len > 0 && line[0] == '\\';
  if (len < dir_len || memcmp(line, dir, dir_len) != 0) return 0;
  return len == dir_len || line[dir_len] == '\\';
}
