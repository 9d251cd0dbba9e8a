#include "match/text/ascii_fold.h"

#include <string.h>

#include <string>

#include <gtest/gtest.h>

// Only a to z fold: the bytes beside them in ASCII, and every byte from
// 0x80 up, stay as they are, whatever the locale.
TEST(AsciiFold, OnlyAToZFoldWithinTheRange) {
  struct Case {
    std::string text, folded;
  } cases[] = {
      {"az", "AZ"},
      {"AZ", "AZ"},
      {"@[`{", "@[`{"},  // beside A, Z, a and z
      {"Mixed-Case_9", "MIXED-CASE_9"},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9T\xc3\xa9"},
      {"\xe1\xfa\x80\xff", "\xe1\xfa\x80\xff"},  // Latin-1's letters too
      {std::string("a\0b", 3), std::string("A\0B", 3)},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string out(c.text.size() + 1, '#');
    ascii_fold_copy(&out[0], c.text.data(), c.text.size());
    EXPECT_EQ(c.folded + "#", out) << c.text;  // nothing past n written
    std::string in_place = c.text;
    ascii_fold_copy(&in_place[0], in_place.data(), in_place.size());
    EXPECT_EQ(c.folded, in_place) << c.text;
    EXPECT_EQ(1, ascii_fold_equal(c.text.data(), c.folded.data(), c.text.size())) << c.text;
  }
}

TEST(AsciiFold, EqualTakesTheFoldedSideAsItIs) {
  struct Case {
    const char* text;
    const char* folded;
    size_t n;
    int equal;
  } cases[] = {
      {"abc", "ABC", 3, 1},  {"ABC", "ABC", 3, 1}, {"abc", "abc", 3, 0},  // the key is not folded again
      {"abc", "ABD", 3, 0},  {"abc", "ABD", 2, 1}, {"abd", "ABC", 3, 0},
      {"a{", "A[", 2, 0},    {"", "", 0, 1},       {"x", "Y", 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.equal, ascii_fold_equal(c.text, c.folded, c.n)) << c.text << " " << c.n;
}
