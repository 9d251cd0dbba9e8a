#include "chooser/filter.h"

#include <stdlib.h>
#include <string.h>

#include "match/text/utf8.h"

void filter_init(ChooserFilter* f, int utf8) {
  f->len = 0;
  f->text[0] = '\0';
  f->utf8 = utf8;
  f->last.count = 0;
  f->fared = NULL;
  f->paths = NULL;
  f->path_ends = NULL;
  f->entries = 0;
  f->grow = realloc;
  f->give_back = free;
}

void filter_release(ChooserFilter* f) {
  f->give_back(f->fared);
  f->give_back(f->paths);
  f->give_back(f->path_ends);
  f->fared = NULL;
  f->paths = NULL;
  f->path_ends = NULL;
  f->entries = 0;
}

int filter_takes(int code) { return (code >= 0x20 && code < 0x7F) || (code >= 0x80 && code <= 0xFF); }

int filter_add(ChooserFilter* f, int code) {
  if (!filter_takes(code) || f->len >= FILTER_MAX - 1) return 0;
  f->text[f->len++] = (char)code;
  f->text[f->len] = '\0';
  return 1;
}

int filter_drop_char(ChooserFilter* f, int utf8) {
  if (f->len == 0) return 0;
  f->len -= utf8 ? utf8_last_char_len(f->text, (size_t)f->len) : 1;
  f->text[f->len] = '\0';
  return 1;
}

int filter_clear(ChooserFilter* f) {
  if (f->len == 0) return 0;
  f->len = 0;
  f->text[0] = '\0';
  return 1;
}

// The path as shown, folded, into out (room for len * LETTER_FOLD_GROWTH).
static size_t shown_folded(const char* path, size_t len, int utf8, char* out) {
  size_t n = letter_fold(path, len, utf8, out);
  // No folded character holds the byte of a backslash but the backslash.
  for (size_t i = 0; i < n; i++) out[i] = out[i] == '\\' ? '/' : out[i];
  return n;
}

// How a path fares, folded now.
static int path_fares(const FilterTerms* terms, const char* path, int utf8) {
  char folded[LINE_BUF_SIZE * LETTER_FOLD_GROWTH];
  return filter_terms_test(terms, folded, shown_folded(path, strlen(path), utf8, folded));
}

int filter_matches(const ChooserFilter* f, const char* path) {
  FilterTerms terms;
  filter_terms_read(&terms, f->text, f->len, f->utf8);
  return path_fares(&terms, path, f->utf8) != TERMS_FAIL;
}

// Folds the paths of the first `matches` entries once, for every change
// after; when memory runs out nothing is kept.
static void make_paths(ChooserFilter* f, const CandidateList* list, int matches) {
  size_t count = matches > 0 ? (size_t)matches : 1;  // no request for 0 bytes
  size_t room = 64 * count, used = 0;
  f->fared = (unsigned char*)f->grow(NULL, count);
  f->path_ends = (size_t*)f->grow(NULL, sizeof(size_t) * count);
  f->paths = (char*)f->grow(NULL, room);
  for (int i = 0; i < matches && f->fared && f->path_ends && f->paths; i++) {
    const char* path = list->entries[i].path;
    size_t len = strlen(path), need = used + len * LETTER_FOLD_GROWTH;
    if (need > room) {
      while (room < need) room *= 2;
      char* grown = (char*)f->grow(f->paths, room);
      if (!grown) break;
      f->paths = grown;
    }
    used += shown_folded(path, len, f->utf8, f->paths + used);
    f->path_ends[i] = used;
    f->entries = i + 1;
  }
  if (f->entries == matches && f->fared && f->path_ends && f->paths) {
    // As every entry fares with nothing typed.
    memset(f->fared, TERMS_PASS_CONTIGUOUS, (size_t)matches);
    f->last.count = 0;
    return;
  }
  filter_release(f);
}

void filter_prepare(ChooserFilter* f, const CandidateList* list, int matches) {
  if (f->entries != matches) {
    filter_release(f);
    make_paths(f, list, matches);
  }
}

// How entry i fares: from the folded paths when they are made, else
// folded now.
static int entry_fares(const ChooserFilter* f, const FilterTerms* terms, const CandidateList* list, int i) {
  if (f->entries) {
    size_t start = i ? f->path_ends[i - 1] : 0;
    return filter_terms_test(terms, f->paths + start, f->path_ends[i] - start);
  }
  return path_fares(terms, list->entries[i].path, f->utf8);
}

int filter_entries(ChooserFilter* f, const CandidateList* list, int matches, int* shown) {
  FilterTerms terms;
  filter_terms_read(&terms, f->text, f->len, f->utf8);
  int kept = 0;
  if (terms.count == 0) {
    for (int i = 0; i < matches; i++) shown[kept++] = i;
    if (f->entries) memset(f->fared, TERMS_PASS_CONTIGUOUS, (size_t)f->entries);
    f->last.count = 0;
    return kept;
  }
  int narrowing = f->entries == matches && filter_terms_narrow(&terms, &f->last);
  filter_prepare(f, list, matches);
  if (!f->entries) {
    // No memory for the folded paths: each is folded as it is tested.
    for (int want = TERMS_PASS_CONTIGUOUS; want >= TERMS_PASS; want--)
      for (int i = 0; i < matches; i++)
        if (entry_fares(f, &terms, list, i) == want) shown[kept++] = i;
    return kept;
  }
  for (int i = 0; i < matches; i++)
    if (!narrowing || f->fared[i] != TERMS_FAIL) f->fared[i] = (unsigned char)entry_fares(f, &terms, list, i);
  for (int want = TERMS_PASS_CONTIGUOUS; want >= TERMS_PASS; want--)
    for (int i = 0; i < matches; i++)
      if (f->fared[i] == want) shown[kept++] = i;
  memcpy(&f->last, &terms, sizeof terms);
  return kept;
}
