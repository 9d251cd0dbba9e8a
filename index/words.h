// Words of the path above a directory's name: `vorlix alpha src` takes
// only the src directories with "alpha" somewhere in the path above them.
#ifndef VORLIX_INDEX_WORDS_H
#define VORLIX_INDEX_WORDS_H

#include <stddef.h>

struct PathWords {
  char* keys;      // every word one after the other (heap), a to z upper-cased,
                   // slashes as the index's backslashes
  size_t* ends;    // where each word ends in `keys` (heap)
  size_t count;    // 0: every line passes
};

// Makes the words; empty words are left out, as they ask for nothing.
// Returns 0 when memory runs out.
int path_words_make(PathWords* w, const char* const* words, size_t count);
void path_words_free(PathWords* w);

// 1 when every word occurs, a to z in any case, in the index line's part
// above its last component (the backslash before that component
// included), in the order given, each after the end of the one before.
int path_words_match(const PathWords* w, const char* line, size_t len);

#endif
