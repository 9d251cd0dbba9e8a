#include "match/text/letter_fold.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string folded(const std::string& text, int utf8 = 1) {
  std::string out(text.size() * LETTER_FOLD_GROWTH, '\0');
  out.resize(letter_fold(text.data(), text.size(), utf8, &out[0]));
  return out;
}

TEST(LetterFold, CaseOfEveryLetterAccentsOfLatinOnes) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"CAFE", "cafe"},
      {"CAF\xc3\x89", "cafe"},                         // CAFÉ
      {"caf\xc3\xa9", "cafe"},                         // café
      {"cafe\xcc\x81", "cafe"},                        // e and a combining acute
      {"a\xcc\x81z\xcc\x81", "az"},                    // after a and z, the letters' edges
      {"\xc7\x96", "u"},                               // ǖ: two accents
      {"\xe1\xbb\x87", "e"},                           // ệ
      {"Stra\xc3\x9f" "e", "strasse"},                 // ß folds in full
      {"\xe1\xba\x9e", "ss"},                          // ẞ
      {"\xc4\xb0", "i"},                               // İ, its dot an accent
      {"\xef\xac\x83", "ffi"},                         // the ligature ﬃ
      {"\xc3\x98", "\xc3\xb8"},                        // Ø: ø, which no decomposition takes apart
      {"\xce\xa9", "\xcf\x89"},                        // Greek Ω: ω
      {"\xce\x86", "\xce\xac"},                        // Ά keeps its accent: not Latin
      {"\xd0\x99", "\xd0\xb9"},                        // Cyrillic Й: й, its breve kept
      {"\xef\xbc\xa1", "\xef\xbd\x81"},                // fullwidth A, three bytes each way
      {"\xf0\x90\x90\x80", "\xf0\x90\x90\xa8"},        // Deseret, four bytes each way
      {"\xf0\x90\x92\xb0", "\xf0\x90\x93\x98"},        // Osage
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},        // no letter
      // Forms whose every byte has bits the others lack: the maker's UTF-8.
      {"\xe2\xb0\x80", "\xe2\xb0\xb0"},                // Glagolitic Ⰰ
      {"\xf0\x91\xa2\xa0", "\xf0\x91\xa3\x80"},        // Warang Citi, U+118A0
      {"\xf0\x90\x90\x81", "\xf0\x90\x90\xa9"},        // Deseret, U+10401
      {"\xc3\xbf", "y"},                               // ÿ, last of its page
      {"\xe3\x83\x89", "\xe3\x83\x89"},                // ド, in a page of no letter
      {"o\xcc\x9b", "o"},                              // a horn, only ever on Latin letters
      {"a\xcd\x82", "a\xcd\x82"},                      // a perispomeni, only ever on Greek ones
      {"\xcc\x81x", "\xcc\x81x"},                      // a mark with nothing before it
      {"1\xcc\x81", "1\xcc\x81"},                      // or after a digit
      {"{\xcc\x81", "{\xcc\x81"},                      // or after a byte past z
      {"`\xcc\x81", "`\xcc\x81"},                      // or before a
      {"\xc3\xb8\xcc\x81", "\xc3\xb8\xcc\x81"},          // or after ø
      {"\xff\xc3", "\xff\xc3"},                        // no UTF-8: as it is
      {"a\\B/C", "a\\b/c"},
      // Long runs of ASCII fold eight bytes at a time: the letters' edges.
      {"@AZ[`az{ABCDEFGHIJKLMNOPQRSTUVWXYZ\x7f\x01", "@az[`az{abcdefghijklmnopqrstuvwxyz\x7f\x01"},
      {"ABCDEFG\xc3\x89HIJKLMNOPQ", "abcdefgehijklmnopq"},
      {"\x80" "ABCDEFG", "\x80" "abcdefg"},               // eight bytes, the first not ASCII
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, folded(c.text)) << c.text;
}

TEST(LetterFold, WithoutUtf8OnlyAToZ) {
  EXPECT_EQ("caf\xc3\x89", folded("CAF\xc3\x89", 0));
  EXPECT_EQ("x\xce\xa9", folded("X\xce\xa9", 0));
}

}  // namespace
