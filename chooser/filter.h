// Typing to narrow the list (vorlix's face): the typed text and which of the
// matching entries hold it. Pure: bytes in, list indexes out.
#ifndef VORLIX_CHOOSER_FILTER_H
#define VORLIX_CHOOSER_FILTER_H

#include "match/candidate_list.h"

enum { FILTER_MAX = 256 };

struct ChooserFilter {
  char text[FILTER_MAX];
  int len;
};

// 1 when `code` is a byte that types into the filter: a printable ASCII
// character, or a byte of a character beyond ASCII.
int filter_takes(int code);
// Each returns 1 when the filter changed: a byte added (while there is
// room), the last character taken away (in UTF-8 all its bytes), or all.
int filter_add(ChooserFilter* f, int code);
int filter_drop_char(ChooserFilter* f, int utf8);
int filter_clear(ChooserFilter* f);

// 1 when the path as shown (a backslash as a slash) holds the filter, the
// letters a to z in either case.
int filter_matches(const ChooserFilter* f, const char* path);
// Keeps, in order, those of the `count` list indexes in `shown` whose
// entries match; returns how many are left.
int filter_narrow(const ChooserFilter* f, const CandidateList* list, int* shown, int count);
// Writes the indexes of the first `matches` entries that match; returns how many.
int filter_entries(const ChooserFilter* f, const CandidateList* list, int matches, int* shown);

#endif
