#include "index/words.h"

#include <stddef.h>
#include <string.h>

#include <algorithm>

#include "match/text/ascii_fold.h"
#include "match/text/fold_search.h"
#include "match/text/last_component.h"

PathWords::PathWords(const char* const* words, size_t count) {
  for (size_t i = 0; i < count; i++) {
    size_t n = strlen(words[i]);
    if (n == 0) continue;
    size_t at = keys.size();
    keys.resize(at + n);
    ascii_fold_copy(&keys[at], words[i], n);
    // A slash in a word stands for the lines' separator.
    std::replace(keys.begin() + (ptrdiff_t)at, keys.end(), '/', '\\');
    ends.push_back(keys.size());
  }
}

int path_words_match(const PathWords* w, const char* line, size_t len) {
  if (w->count() == 0) return 1;
  size_t above = last_component_start(line, len, INDEX_SEPARATOR), from = 0, start = 0;
  if (above == 0) return 0;
  for (size_t end : w->ends) {
    size_t m = end - start;
    // The leftmost place of each word leaves the most room for the rest.
    size_t hit = fold_search(line, above, from, w->keys.data() + start, m);
    if (hit >= above) return 0;
    from = hit + m;
    start = end;
  }
  return 1;
}
