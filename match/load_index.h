#ifndef VORLIX_MATCH_LOAD_INDEX_H
#define VORLIX_MATCH_LOAD_INDEX_H

#include "match/candidate_list.h"
#include "match/entry.h"
#include "match/text_stream.h"

// Reads every entry of an open index into `list`, scoring it against
// `pattern`. Only entries that match keep their path.
// Returns 1, or 0 when a path could not be allocated. Ends the process
// with status 1 at the first line beyond MAX_DIRS.
int load_index(TextStream* s, const EntryPattern* pattern, CandidateList* list);

void free_candidates(CandidateList* list);

#endif
