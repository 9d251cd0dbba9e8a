#ifndef VORLIX_MATCH_SCORE_H
#define VORLIX_MATCH_SCORE_H

// Score of `line_key` against `pattern_key`: 0 equal, 1 + offset of the
// first occurrence (capped below NO_MATCH), or NO_MATCH.
int compare_char_order(const char* line_key, const char* pattern_key, int exact);

#endif
