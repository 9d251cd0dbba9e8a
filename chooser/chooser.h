// The chooser: a framed list of the matching entries on the screen, moved
// through with the cursor keys, ended with Enter, Space or Esc.
#ifndef VORLIX_CHOOSER_CHOOSER_H
#define VORLIX_CHOOSER_CHOOSER_H

#include "match/candidate_list.h"

// Shown in the banner's first line and in the chooser's frame.
extern const char kTitle[];

// Lets the user pick one of the two or more leading matches of `list`;
// `result` (LINE_BUF_SIZE bytes) gets the picked path or "". Returns 0,
// after saying why on standard output, when no window can be had.
int chooser_run(const CandidateList* list, int cols, int rows, char* result);
// The same in the face vorlix asks for: paths with slashes, UTF-8 text in
// a UTF-8 locale, typing to filter the list.
int chooser_run_native(const CandidateList* list, int cols, int rows, char* result);

#endif
