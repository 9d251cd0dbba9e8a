#ifndef VORLIX_MATCH_RUN_H
#define VORLIX_MATCH_RUN_H

#include "chooser/candidate_list.h"

// One run: load and score the index, sort it, then report no match, hand
// back the single match on standard error, or let the user choose.
// Returns 0 only when the index file cannot be opened.
int myc_w_scroll(const char* index_path, const char* name, int exact);

// Puts the matching entries first, in the order of qcmp, and returns how
// many there are. Only their order can ever be seen (the chooser shows
// nothing else), so only they are sorted.
int sort_matches(CandidateList* list);

#endif
