#include "tool/lookup_words.h"

#include <stdlib.h>
#include <string.h>


static int names_nothing(const char* comp) {
  return !comp[0] || strcmp(comp, ".") == 0 || strcmp(comp, "..") == 0;
}

int lookup_words_make(LookupWords* q, const char* const* words, size_t count, const char* name) {
  q->words = std::vector<const char*>();
  q->name = name;
  q->copy = NULL;
  size_t len = strlen(name);
  // Each component of the name is at most one more word.
  q->words.reserve(count + len / 2 + 1);
  q->words.assign(words, words + count);
  if (!strchr(name, '/')) return 1;
  if (!(q->copy = strdup(name))) return 0;
  size_t first = q->words.size();
  for (char* at = q->copy;;) {
    char* slash = strchr(at, '/');
    if (slash) *slash = '\0';
    if (!names_nothing(at)) q->words.push_back(at);
    if (!slash) break;
    at = slash + 1;
  }
  if (q->words.size() > first) {
    q->name = q->words.back();
    q->words.pop_back();
  }
  return 1;
}

void lookup_words_free(LookupWords* q) {
  free(q->copy);
  q->copy = NULL;
  q->words = std::vector<const char*>();
}
