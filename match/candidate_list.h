// The sorted list of index entries, as the matcher builds it and the
// chooser reads it, and the result text a run hands back.
#ifndef VORLIX_MATCH_CANDIDATE_LIST_H
#define VORLIX_MATCH_CANDIDATE_LIST_H

#include <stdint.h>

enum {
  NO_MATCH = 1024,      // score of an entry that does not match
  MAX_DIRS = 10000,     // most index lines one run takes
  LINE_BUF_SIZE = 2000  // line buffer, name-key buffers, result text
};

struct Candidate {
  char* path;  // owned, NUL-terminated, at most LINE_BUF_SIZE - 1 bytes;
               // NULL when the entry does not match

  int32_t score;
};

struct CandidateList {
  Candidate* entries;  // room for MAX_DIRS, reserved once
  int length;
};

// Copies `path` into a result buffer of LINE_BUF_SIZE bytes, cutting what
// would not fit.
inline void store_result(char* result, const char* path) {
  int n = 0;
  while (n < LINE_BUF_SIZE - 1 && path[n]) {
    result[n] = path[n];
    n++;
  }
  result[n] = '\0';
}

#endif
