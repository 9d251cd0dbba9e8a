// The engine's pattern for a wanted name, held by the tool's rooms: made
// when the holder is, given back when it goes (the engine's own rooms
// make and free it by hand, as their conventions have it).
#ifndef VORLIX_INDEX_NAME_PATTERN_H
#define VORLIX_INDEX_NAME_PATTERN_H

#include "match/entry.h"

class NamePattern {
 public:
  NamePattern(const char* name, int exact);
  ~NamePattern();
  NamePattern(const NamePattern&) = delete;
  NamePattern& operator=(const NamePattern&) = delete;

  // False when memory ran out while it was made: it matches nothing then.
  bool made() const { return made_; }
  const EntryPattern* get() const { return &p_; }

 private:
  EntryPattern p_{};
  bool made_;
};

#endif
