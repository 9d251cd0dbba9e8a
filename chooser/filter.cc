/*
 * Holds the bytes typed to filter the list and finds the entries that contain them. Edits keep
 * `text` null-terminated at `len` and return 0 when nothing changed. Narrowing only removes
 * indexes, so after a shorter filter the list must be rebuilt with filter_entries.
 */
#include "chooser/filter.h"

#include <string.h>

int filter_takes(int code) { return (code >= 0x20 && code < 0x7F) || (code >= 0x80 && code <= 0xFF); }

int filter_add(ChooserFilter* f, int code) {
  if (!filter_takes(code) || f->len >= FILTER_MAX - 1) return 0;
  f->text[f->len++] = (char)code;
  f->text[f->len] = '\0';
  return 1;
}

// The bytes a UTF-8 lead byte announces, or 0 for a byte that leads none.
static int sequence_length(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// Steps back over at most three continuation bytes and removes them together only when the lead
// byte announces exactly that length; otherwise one byte goes.
int filter_drop_char(ChooserFilter* f, int utf8) {
  if (f->len == 0) return 0;
  int at = f->len - 1;
  if (utf8) {
    int lead = at;
    while (lead > 0 && f->len - lead < 4 && ((unsigned char)f->text[lead] & 0xC0) == 0x80) lead--;
    if (sequence_length((unsigned char)f->text[lead]) == f->len - lead) at = lead;
  }
  f->len = at;
  f->text[f->len] = '\0';
  return 1;
}

int filter_clear(ChooserFilter* f) {
  if (f->len == 0) return 0;
  f->len = 0;
  f->text[0] = '\0';
  return 1;
}

static unsigned char shown_folded(unsigned char b) {
  if (b == '\\') return '/';
  return b >= 'a' && b <= 'z' ? (unsigned char)(b - 'a' + 'A') : b;
}

// For typed bytes: a backslash stays one and so matches nothing, since path backslashes compare as
// slashes.
static unsigned char folded(unsigned char b) { return b >= 'a' && b <= 'z' ? (unsigned char)(b - 'a' + 'A') : b; }

int filter_matches(const ChooserFilter* f, const char* path) {
  if (f->len == 0) return 1;
  const unsigned char* p = (const unsigned char*)path;
  const unsigned char* want = (const unsigned char*)f->text;
  unsigned char first = folded(want[0]);
  for (; *p; p++) {
    if (shown_folded(*p) != first) continue;
    int i = 1;
    while (i < f->len && p[i] && shown_folded(p[i]) == folded(want[i])) i++;
    if (i == f->len) return 1;
  }
  return 0;
}

int filter_narrow(const ChooserFilter* f, const CandidateList* list, int* shown, int count) {
  int kept = 0;
  // Compacting in place works because `kept` never passes `i`.
  for (int i = 0; i < count; i++)
    if (filter_matches(f, list->entries[shown[i]].path)) shown[kept++] = shown[i];
  return kept;
}

int filter_entries(const ChooserFilter* f, const CandidateList* list, int matches, int* shown) {
  for (int i = 0; i < matches; i++) shown[i] = i;
  return filter_narrow(f, list, shown, matches);
}
