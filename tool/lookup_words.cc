/*
 * Cuts a slashed name into words by overwriting its slashes with NULs in one private copy, then
 * takes the last word back as the name.
 */
#include "tool/lookup_words.h"

#include <string.h>

static int names_nothing(const char* comp) {
  return !comp[0] || strcmp(comp, ".") == 0 || strcmp(comp, "..") == 0;
}

LookupWords::LookupWords(const char* const* given, size_t count, const char* whole) : name(whole) {
  size_t len = strlen(whole);
  // Each component of the name is at most one more word.
  words.reserve(count + len / 2 + 1);
  words.assign(given, given + count);
  if (!strchr(whole, '/')) return;
  copy_ = whole;
  size_t first = words.size();
  for (char* at = &copy_[0];;) {
    char* slash = strchr(at, '/');
    if (slash) *slash = '\0';
    if (!names_nothing(at)) words.push_back(at);
    if (!slash) break;
    at = slash + 1;
  }
  // With "/" nothing was added, and popping would take one of the caller's own words.
  if (words.size() > first) {
    name = words.back();
    words.pop_back();
  }
}
