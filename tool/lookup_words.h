// What a lookup looks for: the words of the path, then the name. A name
// that holds a slash (and names no directory) is taken apart, so that
// `vorlix alpha/src` means `vorlix alpha src`.
#ifndef VORLIX_TOOL_LOOKUP_WORDS_H
#define VORLIX_TOOL_LOOKUP_WORDS_H

#include <stddef.h>

#include <vector>

struct LookupWords {
  std::vector<const char*> words;  // of the path above the name, in order
  const char* name;                // the last component: the engine's NAME
  char* copy;                      // heap: the split name's components, or NULL
};

// WORD... NAME: the words, then NAME's components above its last one
// (empty ones, "." and ".." name nothing and are left out); a NAME with
// no component at all stays as it is. Returns 0 when memory runs out.
int lookup_words_make(LookupWords* q, const char* const* words, size_t count, const char* name);
void lookup_words_free(LookupWords* q);

#endif
