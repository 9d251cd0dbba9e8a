// The cursor keys' effect on the chooser's state.
#ifndef VORLIX_CHOOSER_NAVIGATION_H
#define VORLIX_CHOOSER_NAVIGATION_H

#include "match/candidate_list.h"
#include "chooser/state.h"

// Applies a vertical key (Up, Down, PgUp, PgDn and the Ctrl forms).
// Returns 0 when `scan` is no vertical key.
int chooser_vertical_key(ChooserState* st, int scan);
// Applies Home, Left, Right or End; returns 1 when the view moved.
int chooser_sideways_key(ChooserState* st, const CandidateList* list, int scan);
// vorlix's face: a key that types into the filter, Backspace or Ctrl+U.
// Returns 1 when the filter changed; the list then shows what it lets
// through, the highlight on the first of them.
int chooser_filter_key(ChooserState* st, const CandidateList* list, int code);

#endif
