/*
 * The destructor frees the pattern only when entry_pattern_make returned 1.
 */
#include "index/name_pattern.h"

NamePattern::NamePattern(const char* name, int exact) : made_(entry_pattern_make(&p_, name, exact) == 1) {}

NamePattern::~NamePattern() {
  if (made_) entry_pattern_free(&p_);
}
