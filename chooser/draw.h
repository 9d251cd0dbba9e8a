// Drawing the chooser's rows and its position indicator.
#ifndef VORLIX_CHOOSER_DRAW_H
#define VORLIX_CHOOSER_DRAW_H

#include "match/candidate_list.h"
#include "chooser/state.h"

// Draws every list row and the indicator; clears the redraw flag.
void chooser_redraw(ChooserState* st, const CandidateList* list);

#endif
