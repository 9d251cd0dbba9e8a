// What a lookup looks for: the words of the path, then the name. A name
// that holds a slash (and names no directory) is taken apart, so that
// `vorlix alpha/src` means `vorlix alpha src`.
#ifndef VORLIX_TOOL_LOOKUP_WORDS_H
#define VORLIX_TOOL_LOOKUP_WORDS_H

#include <stddef.h>

#include <string>
#include <vector>

// WORD... NAME: the words, then NAME's components above its last one
// (empty ones, "." and ".." name nothing and are left out); a NAME with
// no component at all stays as it is. Neither copied nor moved: the words
// point into the caller's and into its own copy of the name.
class LookupWords {
 public:
  LookupWords(const char* const* words, size_t count, const char* name);
  LookupWords(const LookupWords&) = delete;
  LookupWords& operator=(const LookupWords&) = delete;

  std::vector<const char*> words;  // of the path above the name, in order
  const char* name;                // the last component: the engine's NAME

 private:
  std::string copy_;  // the split name's components, NUL between them
};

#endif
