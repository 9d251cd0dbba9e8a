/*
 * Packs the wanted words into one folded buffer with their end offsets, then matches a line by
 * searching for them left to right, each search starting where the last hit ended.
 */
#include "index/words.h"

#include <stdlib.h>
#include <string.h>

#include "index/fold_search.h"

int path_words_make(PathWords* w, const char* const* words, size_t count) {
  w->keys = NULL, w->ends = NULL, w->count = 0;
  size_t total = 0;
  for (size_t i = 0; i < count; i++) total += strlen(words[i]);
  // The extra byte, like the extra slot below, avoids malloc(0), whose NULL would pass for memory
  // running out.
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
      w->keys[at++] = ch == '/' ? '\\' : ch >= 'a' && ch <= 'z' ? (char)(ch - 'a' + 'A') : ch;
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
  const char* slash = (const char*)memrchr(line, '\\', len);
  if (!slash) return 0;
  // For \home\alpha\src, above is 12: HOME hits at 1 and moves from to 5, then ALPHA hits at 6.
  size_t above = (size_t)(slash - line) + 1, from = 0, start = 0;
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
