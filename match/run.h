#ifndef VORLIX_MATCH_RUN_H
#define VORLIX_MATCH_RUN_H

#include "match/candidate.h"
#include "match/text_stream.h"

// One run: load and score the index, sort it, then report no match, hand
// back the single match on standard error, or let the user choose.
// Returns 0 only when the index file cannot be opened.
int myc_w_scroll(const char* index_path, const char* name, int exact);

// Reads every entry of an open index into `list`, scoring it against
// `pattern_key` (NULL: a pattern too long to match anything). Only entries
// that match keep their path.
// Returns 1, or 0 when a path could not be allocated. Ends the process
// with status 1 at the first line beyond MAX_DIRS.
int load_index(TextStream* s, const char* pattern_key, int exact, CandidateList* list);

// Puts the matching entries first, in the order of qcmp, and returns how
// many there are. Only their order can ever be seen (the chooser shows
// nothing else), so only they are sorted.
int sort_matches(CandidateList* list);

void free_candidates(CandidateList* list);

#endif
