#include "match/lookup.h"

#include <stdlib.h>

#include "match/entry.h"
#include "match/load_index.h"
#include "match/order.h"
#include "match/text_stream.h"

// Each match swaps with the first entry that is none, so the matches keep
// the order they were read in (the others' order is never seen).
int keep_matches_first(CandidateList* list) {
  int matches = 0;
  for (int i = 0; i < list->length; i++) {
    if (list->entries[i].score == NO_MATCH) continue;
    Candidate c = list->entries[i];
    list->entries[i] = list->entries[matches];
    list->entries[matches++] = c;
  }
  return matches;
}

int sort_matches(CandidateList* list) {
  int matches = keep_matches_first(list);
  qsort(list->entries, (size_t)matches, sizeof(Candidate), qcmp);
  return matches;
}

int lookup_load(const char* index_path, const char* name, int exact, int keep_order, CandidateList* list) {
  list->entries = NULL;
  list->length = 0;
  EntryPattern pattern;
  int have_pattern = entry_pattern_make(&pattern, name, exact);
  // The stream's buffer is large; one run reads one index.
  static TextStream stream;
  if (!text_stream_open(&stream, index_path)) {
    entry_pattern_free(&pattern);
    return LOOKUP_CANNOT_OPEN;
  }
  list->entries = (Candidate*)malloc(sizeof(Candidate) * MAX_DIRS);
  int loaded = have_pattern && list->entries && load_index(&stream, &pattern, list);
  text_stream_close(&stream);
  entry_pattern_free(&pattern);
  if (!loaded) return LOOKUP_OUT_OF_MEMORY;
  if (keep_order)
    keep_matches_first(list);
  else
    sort_matches(list);
  return LOOKUP_LOADED;
}

int lookup_outcome(const CandidateList* list) {
  if (list->length == 0 || list->entries[0].score == NO_MATCH) return OUTCOME_NO_MATCH;
  if (list->length == 1 || list->entries[1].score == NO_MATCH) return OUTCOME_ONE_MATCH;
  return OUTCOME_SEVERAL;
}
