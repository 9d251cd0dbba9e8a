#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "match/name_key.h"
#include "match/run.h"

static int score_line(const char* line, size_t length, const char* pattern_key, int exact) {
  if (!pattern_key) return NO_MATCH;
  if (pattern_key[0] == '*' && pattern_key[1] == '\0') return 1;
  char line_key[LINE_BUF_SIZE];
  name_key_of(line_key, line, length);
  return compare_char_order(line_key, pattern_key, exact);
}

static void overflow_stop(void) {
  printf("Sorry, but you exceeded the maximum number of directories (%d).\n", MAX_DIRS);
  exit(1);
}

static char* copy_path(const char* line, size_t len) {
  char* path = (char*)malloc(len + 1);
  if (path) memcpy(path, line, len + 1);
  return path;
}

int load_index(TextStream* s, const char* pattern_key, int exact, CandidateList* list) {
  char line[LINE_BUF_SIZE];
  int n;
  while ((n = text_stream_piece(s, line, LINE_BUF_SIZE)) > 0) {
    if (line[n - 1] == '\n') line[--n] = '\0';
    if (list->length + 1 > MAX_DIRS) overflow_stop();
    // The entry's text ends at its first NUL.
    size_t length = s->piece_has_nul ? strlen(line) : (size_t)n;
    Candidate* c = &list->entries[list->length];
    c->score = score_line(line, length, pattern_key, exact);
    // An entry that does not match is never shown nor handed back, so its
    // path is not kept: a lookup in a large index allocates almost nothing.
    c->path = NULL;
    if (c->score != NO_MATCH && !(c->path = copy_path(line, length))) return 0;
    list->length++;
  }
  return 1;
}

void free_candidates(CandidateList* list) {
  for (int i = 0; i < list->length; i++)
    if (list->entries[i].path) free(list->entries[i].path);
  free(list->entries);
  list->entries = NULL;
  list->length = 0;
}
