// The filter's text read as fzf users type it: terms split at spaces, each
// a test a shown path must pass. A plain term matches as a subsequence of
// the path's characters, 'term as a contiguous substring, ^term at the
// path's start, term$ at its end, ^term$ as the whole path, !term only
// where the path does not hold it (!^term, !term$ likewise; !'term where
// it does not hold it as a subsequence). Letters fold as letter_fold does.
#ifndef VORLIX_CHOOSER_FILTER_TERMS_H
#define VORLIX_CHOOSER_FILTER_TERMS_H

#include <stddef.h>

#include "match/text/letter_fold.h"

enum { FILTER_TEXT_MAX = 256 };

enum FilterTermKind { TERM_FUZZY, TERM_EXACT, TERM_PREFIX, TERM_SUFFIX, TERM_EQUAL };

struct FilterTerm {
  int kind;
  int negated;
  int start, len;  // its folded text in `folded`
};

struct FilterTerms {
  char folded[FILTER_TEXT_MAX * LETTER_FOLD_GROWTH];
  FilterTerm terms[FILTER_TEXT_MAX / 2];
  int count;
};

// Reads text[0..len) into terms; a character still being typed at its end
// is not read yet.
void filter_terms_read(FilterTerms* t, const char* text, int len, int utf8);

enum { TERMS_FAIL = 0, TERMS_PASS = 1, TERMS_PASS_CONTIGUOUS = 2 };

// How a path, shown and folded (path[0..len)), fares: TERMS_FAIL when a
// term fails, TERMS_PASS_CONTIGUOUS when every term passes and every
// plain one occurs contiguously too, else TERMS_PASS.
int filter_terms_test(const FilterTerms* t, const char* path, size_t len);

// 1 when every path that passes `narrower` passes `wider` too, as the
// terms themselves prove it (typing on at the end of a term, a term more).
int filter_terms_narrow(const FilterTerms* narrower, const FilterTerms* wider);

#endif
