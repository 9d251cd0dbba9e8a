/*
 * Checks filter_terms_narrow on pairs of filter texts, each read by filter_terms_read first, so
 * that operators are parsed as they are in the chooser. Several pairs appear in both directions,
 * because narrowing holds one way only unless the two filters let the same paths through.
 */
#include "chooser/filter_terms.h"

#include <string.h>

#include <gtest/gtest.h>

namespace {

// What the terms themselves prove: every path that passes the first
// passes the second. The chooser then tests only what the second let through.
TEST(FilterTerms, NarrowerAsTheTermsProveIt) {
  struct Case {
    const char* narrower;
    const char* wider;
    // 0 where the terms give no proof, as for 'abc against ^ab: the path xabc passes the first and
    // fails the second.
    int proven;
  } cases[] = {
      {"abc", "ab", 1},       {"ab", "abc", 0},       {"axbyc", "abc", 1},
      {"'abc", "ab", 1},      {"abc", "'ab", 0},      {"'xaby", "'ab", 1},
      {"^abc", "^ab", 1},     {"'abc", "^ab", 0},     {"abc$", "^ab", 0},
      {"^ab$", "^a", 1},      {"^ab$", "b$", 1},      {"abc$", "bc$", 1},
      {"^abc", "bc$", 0},     {"^ab$", "'b", 1},      {"^ab$", "^ab$", 1},
      {"^abc$", "^ab$", 0},   {"!ab", "!abc", 1},     {"!abc", "!ab", 0},
      {"!^a", "!^ab", 1},     {"!ab", "ab", 0},       {"ab", "!ab", 0},
      {"ab x", "ab", 1},      {"ab", "ab x", 0},      {"x ab", "ab x", 1},
      {"x", "", 1},           {"", "x", 0},           {"", "", 1},
      {"!'ab", "!'abc", 1},   {"!'abc", "!'ab", 0},   {"'ab", "^ab$", 0},
      {"'ab", "!ab", 0},      {"!ab", "'ab", 0},      {"^ab x", "^ab", 1},
      {"ab$ x", "ab$", 1},
  };
  for (const Case& c : cases) {
    FilterTerms n, w;
    filter_terms_read(&n, c.narrower, (int)strlen(c.narrower), 1);
    filter_terms_read(&w, c.wider, (int)strlen(c.wider), 1);
    EXPECT_EQ(c.proven, filter_terms_narrow(&n, &w)) << c.narrower << " within " << c.wider;
  }
}

}  // namespace
