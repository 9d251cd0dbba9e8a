// The engine's matching rule for one index entry, for callers that hold
// entries in memory: what the engine would score, byte for byte.
#ifndef VORLIX_MATCH_ENTRY_H
#define VORLIX_MATCH_ENTRY_H

#include <stddef.h>

struct EntryPattern {
  char* key;       // the pattern key (heap), or NULL when it cannot match
  size_t key_len;  // bytes in `key`
  int exact;
  int all;         // the key is "*": every entry scores 1
};

// Makes the pattern of a wanted name (the engine's NAME argument).
// Returns 0 when memory runs out.
int entry_pattern_make(EntryPattern* p, const char* name, int exact);
void entry_pattern_free(EntryPattern* p);

// The score the engine gives an entry of `length` bytes (no NUL inside).
int entry_score(const EntryPattern* p, const char* entry, size_t length);
// 1 when a score is a match.
int entry_score_matches(int score);

#endif
