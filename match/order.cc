/*
 * Orders scored entries by score, then by path; compare_ranked takes paths with explicit lengths,
 * qcmp takes Candidates with NUL-terminated ones.
 */
#include "match/order.h"

#include <string.h>

#include "match/candidate_list.h"

int compare_ranked(int score_a, const char* a, size_t a_len, int score_b, const char* b,
                   size_t b_len) {
  if (score_a != score_b) return score_a - score_b;
  // memcmp compares as unsigned char, as the order requires.
  int c = memcmp(a, b, a_len < b_len ? a_len : b_len);
  if (c != 0) return c;
  // The shared part is equal here, so C:\DOC goes before C:\DOC\X.
  return a_len < b_len ? -1 : a_len > b_len ? 1 : 0;
}

int qcmp(const void* a, const void* b) {
  const Candidate* x = (const Candidate*)a;
  const Candidate* y = (const Candidate*)b;
  if (x->score != y->score) return x->score - y->score;
  // Reached on equal scores, where both paths must be set; sort_matches leaves out the entries
  // without one.
  return strcmp(x->path, y->path);
}
