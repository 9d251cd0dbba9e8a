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

// 1 when some lines may not match, so that the stream can pass over them
// unread: not under "*" nor an empty key, which every entry matches; a key
// with a line feed is in no entry, and goes the plain way.
static int lines_may_miss(const EntryPattern* p) {
  return !p->all && (!p->key || (p->key_len > 0 && !memchr(p->key, '\n', p->key_len)));
}

// Entries that do not match, passed over by their number.
static void add_misses(CandidateList* list, int count) {
  if (list->length + count > MAX_DIRS) overflow_stop();
  for (int i = 0; i < count; i++) list->entries[list->length++] = Candidate{NULL, NO_MATCH};
}

int load_index(TextStream* s, const EntryPattern* pattern, CandidateList* list) {
  char line[LINE_BUF_SIZE];
  int passing = lines_may_miss(pattern), at_line_start = 1;
  // Where line after line may match, asking costs more than it spares:
  // after each fruitless pass the next waits for twice as many lines.
  int wait = 0, backoff = 1;
  for (;;) {
    if (passing && at_line_start && --wait < 0) {
      int passed = text_stream_pass_lines(s, pattern->key, pattern->key_len, LINE_BUF_SIZE);
      if (passed) {
        backoff = 1;
        add_misses(list, passed);
        continue;
      }
      wait = backoff;
      if (backoff < 64) backoff *= 2;
    }
    int n = text_stream_piece(s, line, LINE_BUF_SIZE);
    if (n <= 0) break;
    at_line_start = line[n - 1] == '\n';
    if (at_line_start) line[--n] = '\0';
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
