#include "match/text/utf8.h"

#include <string.h>

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Utf8, DecodesWellFormedCharactersOnly) {
  struct Case {
    std::string bytes;
    int len;
    unsigned code;
    size_t left = (size_t)-1;  // (size_t)-1: all the bytes
  } cases[] = {
      {"a", 1, 'a'},
      {std::string("\0", 1), 1, 0},
      {"\x7f", 1, 0x7F},
      {"\xc2\x80", 2, 0x80},
      {"\xc3\xa9", 2, 0xE9},
      {"\xc1\xbf", 0, 0},              // overlong
      {"\xdf\xbf", 2, 0x7FF},
      {"\xe0\xa0\x80", 3, 0x800},
      {"\xe0\x9f\xbf", 0, 0},          // overlong
      {"\xed\x9f\xbf", 3, 0xD7FF},
      {"\xed\xa0\x80", 0, 0},          // a surrogate
      {"\xef\xbf\xbf", 3, 0xFFFF},
      {"\xf0\x90\x80\x80", 4, 0x10000},
      {"\xf0\x8f\xbf\xbf", 0, 0},      // overlong
      {"\xf0\x9f\x98\x80", 4, 0x1F600},
      {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
      {"\xf4\x90\x80\x80", 0, 0},      // past U+10FFFF
      {"\xf5\x80\x80\x80", 0, 0},
      {"\xff", 0, 0},
      {"\x80", 0, 0},                  // a stray continuation byte
      {"\xc3\xc0", 0, 0},              // no continuation byte past BF
      {"\xe6\xc0\x80", 0, 0},
      {"\xe6\x97\xc0", 0, 0},
      {"\xf1\xc0\x80\x80", 0, 0},
      {"\xf1\x80\x80\xc0", 0, 0},
      {"\xc3\x7f", 0, 0},              // nor one below 80
      {"\xe6\x7f\x80", 0, 0},
      {"\xe6\x97\x7f", 0, 0},
      {"\xf1\x7f\x80\x80", 0, 0},
      {"\xf1\x80\x80\x7f", 0, 0},
      {"\xe6\x97", 0, 0},              // cut
      {"\xe6\x97x", 0, 0},
      {"\xf0\x9f\x98x", 0, 0},
      {"\xc3\xa9\xa9", 2, 0xE9},       // what follows is not its business
      {"\xc3\xa9", 0, 0, 1},            // a whole character past what it may read
      {"\xe6\x97\xa5", 0, 0, 2},
      {"\xf0\x9f\x98\x80", 0, 0, 3},
      {"\xf0\x9f\x98\x80", 4, 0x1F600, 4},
  };
  for (const Case& c : cases) {
    Utf8Char got = utf8_decode(c.bytes.data(), c.left == (size_t)-1 ? c.bytes.size() : c.left);
    EXPECT_EQ(c.len, got.len) << testing::PrintToString(c.bytes);
    if (c.len) {
      EXPECT_EQ(c.code, got.code) << testing::PrintToString(c.bytes);
    }
  }
}

TEST(Utf8, EncodesWhatDecodesBack) {
  for (unsigned code = 0; code <= 0x10FFFF; code++) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    char b[4];
    int n = utf8_encode(code, b);
    Utf8Char back = utf8_decode(b, (size_t)n);
    ASSERT_EQ(n, back.len) << code;
    ASSERT_EQ(code, back.code) << code;
  }
}

TEST(Utf8, LastCharacterAndTheOneBeingTyped) {
  struct Case {
    std::string text;
    int last, incomplete;
  } cases[] = {
      {"", 0, 0},
      {"a", 1, 0},
      {"a\xc3\xa9", 2, 0},
      {"a\xe6\x97\xa5", 3, 0},
      {"a\xf0\x9f\x98\x80", 4, 0},
      {"a\xf4\x8f\xbf\xbf", 4, 0},       // U+10FFFF
      {"a\xf4\x90\x80\x80", 1, 0},       // just past it: bytes of their own
      {"a\xf5\x80\x80\x80", 1, 0},
      {"\x80\x80\x80\x80", 1, 0},
      {"a\xc3", 1, 1},
      {"a\xe6\x97", 1, 2},
      {"a\xf0\x9f\x98", 1, 3},
      {"a\xf4\x8f", 1, 2},
      {"\xc3", 1, 1},                     // the text no more than the one being typed
      {"\xe6\x97", 1, 2},
      {"\xf0\x9f\x98", 1, 3},
      {"a\xf4\x90", 1, 0},               // no character goes on like that
      {"a\xe0\x9f", 1, 0},
      {"a\xed\xa0", 1, 0},
      {"a\xf5", 1, 0},
      {"\xc3\xa9\xa9", 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.last, utf8_last_char_len(c.text.data(), c.text.size())) << testing::PrintToString(c.text);
    EXPECT_EQ(c.incomplete, utf8_incomplete_tail(c.text.data(), c.text.size()))
        << testing::PrintToString(c.text);
  }
  // Only the text is read, not a lead byte just before it, whether the
  // two would make a character or not.
  for (const char* cut : {"\xe6\x97", "\xc3\xa9", "\xf0\x9f\x98\x80"}) {
    size_t len = strlen(cut);
    EXPECT_EQ(1, utf8_last_char_len(cut + len - 1, 1)) << testing::PrintToString(cut);
    EXPECT_EQ(0, utf8_incomplete_tail(cut + len - 1, 1)) << testing::PrintToString(cut);
    EXPECT_EQ(1, utf8_last_char_len(cut + 1, len - 1)) << testing::PrintToString(cut);
  }
}

}  // namespace
