// One lookup up to its outcome: the pattern key, the index read and scored,
// the matches sorted first. What the outcome leads to (a message, the
// hand-off, the chooser) is for the caller.
#ifndef VORLIX_MATCH_LOOKUP_H
#define VORLIX_MATCH_LOOKUP_H

#include "match/candidate_list.h"

enum LookupLoad { LOOKUP_CANNOT_OPEN = 0, LOOKUP_LOADED = 1, LOOKUP_OUT_OF_MEMORY = 2 };

// Reads the index at `index_path` into `list` (its entries reserved here),
// scoring every entry against the name key of `name`, and sorts the matches
// first; with `keep_order` (a caller that ordered the lines itself) the
// matches come first in the order the file gives them. With
// LOOKUP_CANNOT_OPEN nothing was written and nothing is held; otherwise
// free the list with free_candidates. Ends the process with status 1 at the
// first line beyond MAX_DIRS.
int lookup_load(const char* index_path, const char* name, int exact, int keep_order, CandidateList* list);

// Puts the matching entries first, in the order of qcmp, and returns how
// many there are. Only their order can ever be seen (the chooser shows
// nothing else), so only they are sorted.
int sort_matches(CandidateList* list);

// Puts the matching entries first, each in the order it was read; returns
// how many there are.
int keep_matches_first(CandidateList* list);

enum LookupOutcome { OUTCOME_NO_MATCH, OUTCOME_ONE_MATCH, OUTCOME_SEVERAL };

// What a sorted list leads to: nothing matched, exactly one entry did (the
// first), or two or more did.
int lookup_outcome(const CandidateList* list);

#endif
