/*
 * Turns typed filter text into folded terms and grades how a folded path fares against them.
 * filter_terms_read fills a FilterTerms whose terms are offsets into its own folded buffer, so a
 * byte copy of the struct stays usable. filter_terms_test runs the terms over one path, while
 * filter_terms_narrow compares two sets of terms without a path, which lets filter_entries skip
 * entries that failed before.
 */
#include "chooser/filter_terms.h"

#include <string.h>

#include "match/text/utf8.h"

// Applies the operators of one term as fzf does: ! first, then a $ at the
// end (a lone $ is a plain character), then ' or ^ at the start.
static FilterTerm term_of(const char* s, int start, int len) {
  // The kind builds up step by step: !^ab$ is first a negated exact term, then a suffix one, then
  // TERM_EQUAL with the text ab.
  FilterTerm t = {TERM_FUZZY, 0, start, len};
  if (t.len > 0 && s[t.start] == '!') t.negated = 1, t.kind = TERM_EXACT, t.start++, t.len--;
  if (t.len > 1 && s[t.start + t.len - 1] == '$') t.kind = TERM_SUFFIX, t.len--;
  if (t.len > 0 && s[t.start] == '\'') {
    t.kind = t.negated ? TERM_FUZZY : TERM_EXACT;
    t.start++, t.len--;
  } else if (t.len > 0 && s[t.start] == '^') {
    t.kind = t.kind == TERM_SUFFIX ? TERM_EQUAL : TERM_PREFIX;
    t.start++, t.len--;
  }
  return t;
}

void filter_terms_read(FilterTerms* t, const char* text, int len, int utf8) {
  if (utf8) len -= utf8_incomplete_tail(text, (size_t)len);
  int n = (int)letter_fold(text, (size_t)len, utf8, t->folded);
  t->count = 0;
  for (int i = 0; i < n;) {
    if (t->folded[i] == ' ') {
      i++;
      continue;
    }
    int end = i;
    while (end < n && t->folded[end] != ' ') end++;
    FilterTerm term = term_of(t->folded, i, end - i);
    // Operators alone, such as ! or ^$, leave no text and make no term, so typing ! hides nothing
    // until more follows.
    if (term.len > 0) t->terms[t->count++] = term;
    i = end;
  }
}

// 1 when the characters of want[0..m) occur in order in s[0..n).
static int subsequence(const char* s, size_t n, const char* want, size_t m) {
  // Taking the earliest hit leaves the most path for the rest, so no backtracking is needed: ac in
  // abc hits at 0, then searches from 1 and hits at 2.
  size_t at = 0;
  for (size_t k = 0; k < m;) {
    int clen = (unsigned char)want[k] < 0x80 ? 1 : utf8_decode(want + k, m - k).len;
    // A decoded length of 0 counts as one byte, so that k still advances and the loop ends.
    if (clen == 0) clen = 1;
    const char* hit = clen == 1 ? (const char*)memchr(s + at, want[k], n - at)
                                : (const char*)memmem(s + at, n - at, want + k, (size_t)clen);
    if (!hit) return 0;
    at = (size_t)(hit - s) + (size_t)clen;
    k += (size_t)clen;
  }
  return 1;
}

static int contains(const char* s, size_t n, const char* want, size_t m) {
  return memmem(s, n, want, m) != NULL;
}

// The term's test without its negation.
static int holds(const FilterTerms* t, const FilterTerm& term, const char* s, size_t n) {
  const char* want = t->folded + term.start;
  size_t m = (size_t)term.len;
  switch (term.kind) {
    case TERM_FUZZY: return subsequence(s, n, want, m);
    case TERM_EXACT: return contains(s, n, want, m);
    case TERM_PREFIX: return n >= m && memcmp(s, want, m) == 0;
    case TERM_SUFFIX: return n >= m && memcmp(s + n - m, want, m) == 0;
  }
  return n == m && memcmp(s, want, m) == 0;
}

int filter_terms_test(const FilterTerms* t, const char* path, size_t len) {
  int contiguous = 1;
  for (int i = 0; i < t->count; i++) {
    const FilterTerm& term = t->terms[i];
    // Both sides are 0 or 1, so equality means a plain term that does not hold or a negated one
    // that does.
    if (holds(t, term, path, len) == term.negated) return TERMS_FAIL;
    if (term.kind == TERM_FUZZY && !term.negated && contiguous)
      contiguous = contains(path, len, t->folded + term.start, (size_t)term.len);
  }
  return contiguous ? TERMS_PASS_CONTIGUOUS : TERMS_PASS;
}

// 1 when every path that `a` (its test without negation) lets through,
// `b` lets through too.
static int implies(const FilterTerms* ta, const FilterTerm& a, const FilterTerms* tb, const FilterTerm& b) {
  const char* x = ta->folded + a.start;
  const char* y = tb->folded + b.start;
  size_t n = (size_t)a.len, m = (size_t)b.len;
  // 0 means unproven and only costs filter_entries a full test; a wrong 1 would keep passing
  // entries hidden. Fuzzy abc does not prove exact ab, since axbxc passes only the first.
  switch (b.kind) {
    case TERM_FUZZY: return subsequence(x, n, y, m);
    case TERM_EXACT: return a.kind != TERM_FUZZY && contains(x, n, y, m);
    case TERM_PREFIX: return (a.kind == TERM_PREFIX || a.kind == TERM_EQUAL) && n >= m && memcmp(x, y, m) == 0;
    case TERM_SUFFIX: return (a.kind == TERM_SUFFIX || a.kind == TERM_EQUAL) && n >= m && memcmp(x + n - m, y, m) == 0;
  }
  return a.kind == TERM_EQUAL && n == m && memcmp(x, y, m) == 0;
}

int filter_terms_narrow(const FilterTerms* narrower, const FilterTerms* wider) {
  for (int i = 0; i < wider->count; i++) {
    const FilterTerm& w = wider->terms[i];
    int proven = 0;
    for (int k = 0; k < narrower->count && !proven; k++) {
      const FilterTerm& n = narrower->terms[k];
      // Negation turns the implication round: !ab narrows !abc because holding abc implies holding
      // ab.
      if (n.negated != w.negated) continue;
      // Not holding a text implies not holding one it is implied by.
      proven = n.negated ? implies(wider, w, narrower, n) : implies(narrower, n, wider, w);
    }
    if (!proven) return 0;
  }
  return 1;
}
