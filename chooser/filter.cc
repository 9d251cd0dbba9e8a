#include "chooser/filter.h"

#include <string.h>

#include "match/text/ascii_fold.h"
#include "match/text/utf8.h"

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

static unsigned char shown_folded(unsigned char b) { return b == '\\' ? '/' : fold_ascii_upper(b); }

int filter_matches(const ChooserFilter* f, const char* path) {
  if (f->len == 0) return 1;
  const unsigned char* p = (const unsigned char*)path;
  const unsigned char* want = (const unsigned char*)f->text;
  unsigned char first = fold_ascii_upper(want[0]);
  for (; *p; p++) {
    if (shown_folded(*p) != first) continue;
    int i = 1;
    while (i < f->len && p[i] && shown_folded(p[i]) == fold_ascii_upper(want[i])) i++;
    if (i == f->len) return 1;
  }
  return 0;
}

int filter_narrow(const ChooserFilter* f, const CandidateList* list, int* shown, int count) {
  int kept = 0;
  for (int i = 0; i < count; i++)
    if (filter_matches(f, list->entries[shown[i]].path)) shown[kept++] = shown[i];
  return kept;
}

int filter_entries(const ChooserFilter* f, const CandidateList* list, int matches, int* shown) {
  for (int i = 0; i < matches; i++) shown[i] = i;
  return filter_narrow(f, list, shown, matches);
}
