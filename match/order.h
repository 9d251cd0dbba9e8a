#ifndef VORLIX_MATCH_ORDER_H
#define VORLIX_MATCH_ORDER_H

#include <stddef.h>

// The order of two scored entries: lower score first, then the paths as
// unsigned bytes, a leading part first. Negative when `a` goes first.
int compare_ranked(int score_a, const char* a, size_t a_len, int score_b, const char* b,
                   size_t b_len);

// Sort comparison of two Candidates, by the same order.
int qcmp(const void* a, const void* b);

#endif
