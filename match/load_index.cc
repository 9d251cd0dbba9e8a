#include "match/load_index.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void overflow_stop(void) {
  printf("Sorry, but you exceeded the maximum number of directories (%d).\n", MAX_DIRS);
  exit(1);
}

static char* copy_path(const char* line, size_t len) {
  char* path = (char*)malloc(len + 1);
  if (path) {
    memcpy(path, line, len);
    path[len] = '\0';
  }
  return path;
}

int load_index(TextStream* s, const EntryPattern* pattern, CandidateList* list) {
  char line[LINE_BUF_SIZE];
  int n;
  while ((n = text_stream_piece(s, line, LINE_BUF_SIZE)) > 0) {
    if (line[n - 1] == '\n') line[--n] = '\0';
    if (list->length + 1 > MAX_DIRS) overflow_stop();
    // The entry's text ends at its first NUL.
    size_t length = s->piece_has_nul ? strlen(line) : (size_t)n;
    Candidate* c = &list->entries[list->length];
    c->score = entry_score(pattern, line, length);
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
