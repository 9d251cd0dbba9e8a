// Words of the path above a directory's name: `vorlix alpha src` takes
// only the src directories with "alpha" somewhere in the path above them.
#ifndef VORLIX_INDEX_WORDS_H
#define VORLIX_INDEX_WORDS_H

#include <stddef.h>

#include <string>
#include <vector>

struct PathWords {
  PathWords() = default;  // no words: every line passes
  // Makes the words; empty words are left out, as they ask for nothing.
  PathWords(const char* const* words, size_t count);

  size_t count() const { return ends.size(); }

  std::string keys;          // every word one after the other, a to z upper-cased,
                             // slashes as the index's backslashes
  std::vector<size_t> ends;  // where each word ends in `keys`
};

// 1 when every word occurs, a to z in any case, in the index line's part
// above its last component (the backslash before that component
// included), in the order given, each after the end of the one before.
int path_words_match(const PathWords* w, const char* line, size_t len);

#endif
