#include "screen/cell_text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string bytes_of(unsigned text) {
  char out[CELL_TEXT_BYTES_MAX];
  return std::string(out, cell_text_bytes(text, out));
}

// Whatever a cell is given goes out as those bytes; one well-formed
// character is held as its code point, anything else in the store. A text
// that only looks like one character (overlong, a surrogate, past
// U+10FFFF, a byte that continues nothing) must not be taken for another.
TEST(CellText, GoesOutAsItCameIn) {
  struct Case {
    const char* what;
    std::string text;
    unsigned code;  // 0: stored
  } cases[] = {
      {"ASCII", "a", 'a'},
      {"two bytes", "\xc3\xa9", 0xE9},
      {"three bytes", "\xef\xbf\xbd", 0xFFFD},
      {"four bytes", "\xf0\x9f\x98\x80", 0x1F600},
      {"the last code point", "\xf4\x8f\xbf\xbf", 0x10FFFF},
      {"NUL, which is no text as a code point", std::string("\0", 1), 0},
      {"a character and its mark", "e\xcc\x81", 0},
      {"overlong slash", "\xc0\xaf", 0},
      {"lead byte, then no continuation", "\xc3" "A", 0},
      {"a surrogate", "\xed\xa0\x80", 0},
      {"past U+10FFFF", "\xf4\x90\x80\x80", 0},
      {"no lead byte of UTF-8", "\xf5\x80\x80\x80", 0},
      {"a lone byte", "\xff", 0},
  };
  for (const Case& c : cases) {
    for (int wide : {0, 1}) {
      unsigned text = cell_text_of(c.text.data(), c.text.size(), wide);
      ASSERT_NE(0u, text) << c.what;
      EXPECT_EQ(wide != 0, (text & CELL_TEXT_WIDE) != 0) << c.what;
      unsigned v = text & ~(unsigned)CELL_TEXT_WIDE;
      if (c.code)
        EXPECT_EQ(c.code, v) << c.what;
      else
        EXPECT_GE(v, (unsigned)CELL_TEXT_STORED) << c.what;
      EXPECT_EQ(c.text, bytes_of(text)) << c.what;
      // Asked again, the store gives the same text.
      EXPECT_EQ(text, cell_text_of(c.text.data(), c.text.size(), wide)) << c.what;
    }
  }
  cell_text_reset();
}

TEST(CellText, EmptyOrTooLongIsNone) {
  std::string longest(CELL_TEXT_BYTES_MAX, 'x');
  EXPECT_EQ(0u, cell_text_of("", 0, 0));
  EXPECT_NE(0u, cell_text_of(longest.data(), longest.size(), 0));
  EXPECT_EQ(0u, cell_text_of((longest + "x").data(), longest.size() + 1, 0));
  EXPECT_EQ("", bytes_of(0));
  EXPECT_EQ("", bytes_of(CELL_TEXT_TAIL));
  cell_text_reset();
  EXPECT_EQ("", bytes_of(CELL_TEXT_STORED));  // forgotten
}

}  // namespace
