/*
 * Turns a wanted name into a key once, then scores entries by comparing their own keys with it; a
 * NULL key stands for a name that matches nothing, which is no failure.
 */
#include "match/entry.h"

#include <stdlib.h>
#include <string.h>

#include "match/candidate_list.h"
#include "match/name_key.h"
#include "match/score.h"

int entry_pattern_make(EntryPattern* p, const char* name, int exact) {
  p->key = NULL;
  p->key_len = 0;
  p->exact = exact;
  p->all = 0;
  char* key = (char*)malloc(LINE_BUF_SIZE);
  if (!key) return 0;
  int n = schnipp(key, name);
  if (n < 0) {
    // A last component too long for the engine's key buffer matches nothing.
    free(key);
    return 1;
  }
  p->key = key;
  p->key_len = (size_t)n;
  p->all = n == 1 && key[0] == '*';
  return 1;
}

void entry_pattern_free(EntryPattern* p) {
  free(p->key);
  p->key = NULL;
}

int entry_score(const EntryPattern* p, const char* entry, size_t length) {
  if (!p->key) return NO_MATCH;
  // Tested before the entry's key is made, so "*" matches even an entry for which name_key_of
  // would fail.
  if (p->all) return 1;
  char line_key[LINE_BUF_SIZE];
  if (name_key_of(line_key, entry, length) < 0) return NO_MATCH;
  return compare_char_order(line_key, p->key, p->exact);
}

int entry_score_matches(int score) { return score != NO_MATCH; }
