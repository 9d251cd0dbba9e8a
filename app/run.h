#ifndef VORLIX_APP_RUN_H
#define VORLIX_APP_RUN_H

// One run: load and score the index, sort it, then report no match, hand
// back the single match on standard error, or let the user choose.
// Returns 0 only when the index file cannot be opened.
int myc_w_scroll(const char* index_path, const char* name, int exact);

#endif
