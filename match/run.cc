/*
 * Carries one lookup from window set-up to its answer. The index is streamed into a scored list,
 * the matches are moved to the front and sorted, and decide tells none, one and several apart from
 * that order. What decide puts in the result goes to standard error and the messages to standard
 * output, so a caller can capture them separately.
 */
#include "match/run.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "chooser/chooser.h"
#include "match/entry.h"
#include "match/load_index.h"
#include "match/order.h"
#include "screen/layer.h"

int sort_matches(CandidateList* list) {
  int matches = 0;
  for (int i = 0; i < list->length; i++) {
    if (list->entries[i].score == NO_MATCH) continue;
    Candidate c = list->entries[i];
    list->entries[i] = list->entries[matches];
    list->entries[matches++] = c;
  }
  qsort(list->entries, (size_t)matches, sizeof(Candidate), qcmp);
  return matches;
}

static void out_of_memory(void) { fputs("vorlixcmp: out of memory\n", stdout); }

// Picks the outcome of a sorted list and fills `result`; 0 when no entry matches.
static int decide(const CandidateList* list, int cols, int rows, char* result) {
  result[0] = '\0';
  if (list->length == 0 || list->entries[0].score == NO_MATCH) return 0;
  // With the matches in front, a second score of NO_MATCH proves the first entry is the only
  // match: scores 0, 1024 give a single result, while 0, 3 open the chooser.
  if (list->length == 1 || list->entries[1].score == NO_MATCH) {
    store_result(result, list->entries[0].path);
    return 1;
  }
  chooser_run(list, cols, rows, result);
  return 1;
}

static void finish(CandidateList* list) {
  free_candidates(list);
  wm_exit();
}

int myc_w_scroll(const char* index_path, const char* name, int exact) {
  CandidateList list = {NULL, 0};
  int cols = 0, rows = 0;
  char result[LINE_BUF_SIZE];
  wm_init(2);
  v_dimen(&cols, &rows);
  EntryPattern pattern;
  int have_pattern = entry_pattern_make(&pattern, name, exact);
  static TextStream stream;
  if (!text_stream_open(&stream, index_path)) {
    entry_pattern_free(&pattern);
    return 0;
  }
  list.entries = (Candidate*)malloc(sizeof(Candidate) * MAX_DIRS);
  // load_index runs only with both a pattern and an array; otherwise the length stays 0 and
  // free_candidates has no entries to walk.
  int loaded = have_pattern && list.entries && load_index(&stream, &pattern, &list);
  text_stream_close(&stream);
  entry_pattern_free(&pattern);
  if (!loaded) {
    out_of_memory();
    finish(&list);
    return 1;
  }
  sort_matches(&list);
  if (decide(&list, cols, rows, result))
    fprintf(stderr, "%s", result);
  else
    fputs("No directories...\n", stdout);
  finish(&list);
  return 1;
}
