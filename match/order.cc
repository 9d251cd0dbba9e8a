#include <string.h>

#include "match/name_key.h"

int qcmp(const void* a, const void* b) {
  const Candidate* x = (const Candidate*)a;
  const Candidate* y = (const Candidate*)b;
  if (x->score != y->score) return x->score - y->score;
  // strcmp compares as unsigned char, as the order requires.
  return strcmp(x->path, y->path);
}
