#include "index/words.h"

#include <stdlib.h>
#include <string.h>

#include "match/text/ascii_fold.h"
#include "match/text/fold_search.h"
#include "match/text/last_component.h"

int path_words_make(PathWords* w, const char* const* words, size_t count) {
  w->keys = NULL, w->ends = NULL, w->count = 0;
  size_t total = 0;
  for (size_t i = 0; i < count; i++) total += strlen(words[i]);
  w->keys = (char*)malloc(total + 1);
  w->ends = (size_t*)malloc((count + 1) * sizeof(size_t));
  if (!w->keys || !w->ends) {
    path_words_free(w);
    return 0;
  }
  size_t at = 0;
  for (size_t i = 0; i < count; i++) {
    size_t n = strlen(words[i]);
    if (n == 0) continue;
    for (size_t k = 0; k < n; k++) {
      char ch = words[i][k];
      w->keys[at++] = ch == '/' ? '\\' : (char)fold_ascii_upper((unsigned char)ch);
    }
    w->ends[w->count++] = at;
  }
  return 1;
}

void path_words_free(PathWords* w) {
  free(w->keys);
  free(w->ends);
  w->keys = NULL, w->ends = NULL, w->count = 0;
}

int path_words_match(const PathWords* w, const char* line, size_t len) {
  if (w->count == 0) return 1;
  size_t above = last_component_start(line, len, INDEX_SEPARATOR), from = 0, start = 0;
  if (above == 0) return 0;
  for (size_t i = 0; i < w->count; i++) {
    size_t m = w->ends[i] - start;
    // The leftmost place of each word leaves the most room for the rest.
    size_t hit = fold_search(line, above, from, w->keys + start, m);
    if (hit >= above) return 0;
    from = hit + m;
    start = w->ends[i];
  }
  return 1;
}
