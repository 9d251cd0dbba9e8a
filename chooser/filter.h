// Typing to narrow the list (vorlix's face): the typed text, read as
// terms (filter_terms.h), and which of the matching entries pass them.
// Pure: bytes in, list indexes out.
#ifndef VORLIX_CHOOSER_FILTER_H
#define VORLIX_CHOOSER_FILTER_H

#include <stddef.h>

#include "chooser/filter_terms.h"
#include "match/candidate_list.h"

enum { FILTER_MAX = FILTER_TEXT_MAX };

struct ChooserFilter {
  char text[FILTER_MAX];  // as typed
  int len;
  int utf8;  // the text and the paths are UTF-8 (the locale's)
  // Kept from one change to the next, so that a filter that only narrows
  // the last one tests only what that one let through: its terms, and for
  // each entry how it fared (a TERMS_ value). Made at the first change.
  FilterTerms last;
  unsigned char* fared;
  // The entries' paths as shown (slashes), folded, one after the other.
  char* paths;
  size_t* path_ends;
  int entries;  // the entries `fared` and `paths` hold; 0 before the first change
  // Where the memory for them comes from and goes back to, as realloc and
  // free (what filter_init sets) do it: a test hands its own, which runs
  // out or checks what is written and given back.
  void* (*grow)(void* block, size_t size);
  void (*give_back)(void* block);
};

// A filter with nothing typed and nothing made; filter_release gives back
// what the changes made.
void filter_init(ChooserFilter* f, int utf8);
void filter_release(ChooserFilter* f);

// 1 when `code` is a byte that types into the filter: a printable ASCII
// character, or a byte of a character beyond ASCII.
int filter_takes(int code);
// Each returns 1 when the filter changed: a byte added (while there is
// room), the last character taken away (in UTF-8 all its bytes), or all.
int filter_add(ChooserFilter* f, int code);
int filter_drop_char(ChooserFilter* f, int utf8);
int filter_clear(ChooserFilter* f);

// 1 when the path as shown (a backslash as a slash) passes every term; a
// path of at most LINE_BUF_SIZE - 1 bytes, as the list's are.
int filter_matches(const ChooserFilter* f, const char* path);
// Folds the paths of the first `matches` entries for the changes to
// come, if that is not done yet: the chooser does it while the first frame
// is looked at, so that the first key costs what every other does.
void filter_prepare(ChooserFilter* f, const CandidateList* list, int matches);
// Writes the list indexes of those of the first `matches` entries that pass:
// first those where every plain term also occurs contiguously, then the
// rest, each group in the list's order. Returns how many.
int filter_entries(ChooserFilter* f, const CandidateList* list, int matches, int* shown);

#endif
