#include "match/text/fold_search.h"

#include <ctype.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "match/text/ascii_fold.h"

namespace {

TEST(FoldSearch, FindsEveryPlaceInEitherCase) {
  struct Case {
    const char* hay;
    const char* key;
    size_t want;  // (size_t)-1: not found
    size_t from = 0;
    size_t n = (size_t)-1;  // (size_t)-1: the whole of hay
  } cases[] = {
      {"abcdef", "DEF", 3},
      {"ABCDEF", "DEF", 3},
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxdOcxx", "DOC", 30},  // past the first block
      {"xxxxxxxxxxxxxxxxDO", "DOC", (size_t)-1},           // cut at the end
      {"[{", "{", 1},                                      // only letters fold
      {"@`", "`", 1},
      {"caf\x84", "CAF\x8E", (size_t)-1},                  // nor bytes above 0x7F
      {"xxxxxxxxxxxxxxxab", "AB", (size_t)-1, 0, 16},       // its last byte past n
      {"ab", "ABC", (size_t)-1},                           // longer than the buffer
      {"abcabc", "ABC", (size_t)-1, 4},                    // from past the last start
      {"abc", "", 2, 2},                                   // an empty key: where it starts
      {"axcxxxxxxxxxxxxxxxxxabc", "ABC", 20},              // first and last fit, the middle not
  };
  for (const Case& c : cases) {
    size_t n = c.n == (size_t)-1 ? strlen(c.hay) : c.n;
    size_t got = fold_search(c.hay, n, c.from, c.key, strlen(c.key));
    EXPECT_EQ(c.want == (size_t)-1 ? n : c.want, got) << c.hay << " / " << c.key;
  }
}

// The first place at or after `from` where the key lies whole in the last
// component of its line, found one place at a time.
size_t plain_last_component(const std::string& buf, size_t from, const std::string& key) {
  for (size_t i = from; i + key.size() <= buf.size(); i++) {
    size_t k = 0;
    while (k < key.size() && fold_ascii_upper((unsigned char)buf[i + k]) == (unsigned char)key[k]) k++;
    if (k < key.size()) continue;
    size_t end = buf.find_first_of("\\\n", i + key.size());
    if (end == std::string::npos || buf[end] == '\n') return i;
  }
  return buf.size();
}

class FoldSearchWidths : public ::testing::TestWithParam<FoldSearchWidth> {
 protected:
  void SetUp() override { fold_search_use(GetParam()); }
  void TearDown() override { fold_search_use(FOLD_SEARCH_WIDEST); }
};

// Buffers dense in delimiters and near misses, keys short and long (past
// the 32 bytes where the quick test of a block's places stops), every
// place in turn: the search agrees with the plain procedure. Some buffers
// are one line over stretches of blocks, places in every block and none in
// the last component before the end, so that a stretch after one with
// frequent places is searched too.
TEST_P(FoldSearchWidths, LastComponentAsThePlainProcedure) {
  std::mt19937 rng(11);
  const std::string alphabet = "aAbB\\\n\x80\xe1x", one_line = "aAbB\\x";
  for (int round = 0; round < 300; round++) {
    std::string buf;
    const std::string& bytes = round % 50 == 1 ? one_line : alphabet;
    size_t n = round % 50 == 1 ? 9000 + rng() % 400 : rng() % 400;
    for (size_t i = 0; i < n; i++) buf += bytes[rng() % bytes.size()];
    std::string key;
    size_t m = 1 + rng() % (round % 5 == 0 ? 40 : 4);
    for (size_t i = 0; i < m; i++) key += "ABX\x80"[rng() % 4];  // upper-cased, as keys are
    if (round % 7 == 0 && buf.size() > m) buf.replace(rng() % (buf.size() - m), m, key);
    for (size_t from = 0; from <= buf.size(); from += 1 + rng() % 9) {
      size_t want = plain_last_component(buf, from, key);
      ASSERT_EQ(want, fold_search_last_component(buf.data(), buf.size(), from, key.data(), m))
          << "round " << round << " from " << from;
    }
  }
}

// A key planted at every place of a block, the delimiters that decide it
// right after it: a line feed then a backslash (it lies in the last
// component) or a backslash then a line feed (it does not). Keys short and
// long (whose ends reach the far half of a block's view), over a quiet
// background and over one busy with places in earlier components, where
// the blocks after the first stretch are searched another way; from starts
// that shift the blocks against the buffer.
TEST_P(FoldSearchWidths, PlantedKeysAtEveryPlaceOfABlock) {
  struct Background {
    size_t size;
    size_t plant_from;  // past the first stretch where the background is busy
    int busy;           // the key's first two bytes and a backslash, over and over
  } backgrounds[] = {
      {40, 0, 0},  // shorter than a wide block's view
      {200, 0, 0},
      {9000, 4200, 1},
  };
  const std::string keys[] = {"AB", std::string(40, 'A')};
  for (const std::string& key : keys)
    for (const Background& b : backgrounds)
      for (const char* tail : {"\n\\", "\\\n"}) {
        std::string motif = key + tail, unit = "x";
        for (char& c : motif) c = (char)tolower((unsigned char)c);
        if (b.busy) unit = motif.substr(0, 2) + "\\";
        for (size_t at = b.plant_from; at < b.plant_from + 70 && at + motif.size() <= b.size; at++) {
          std::string buf;
          while (buf.size() < b.size) buf += unit;
          buf.replace(at, motif.size(), motif);
          for (size_t from : {0, 1, 7}) {
            size_t want = plain_last_component(buf, from, key);
            ASSERT_EQ(want, fold_search_last_component(buf.data(), buf.size(), from, key.data(), key.size()))
                << b.size << " bytes, key of " << key.size() << ", tail " << (tail[0] == '\n' ? "LF" : "\\")
                << " at " << at << ", from " << from;
          }
        }
      }
}

// Buffers that end where a page without access begins, as an index mapped
// from a file can: places everywhere and no match, so that every block up
// to the end is looked at, for keys of every length near the width of a
// block and its view, in a quiet search and in a busy stretch.
TEST_P(FoldSearchWidths, ReadsNothingPastTheEnd) {
  const size_t page = (size_t)sysconf(_SC_PAGESIZE), room = 2 * page;
  char* map = (char*)mmap(NULL, room + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(MAP_FAILED, map);
  ASSERT_EQ(0, mprotect(map + room, page, PROT_NONE));
  const size_t sizes[][2] = {{64, 170}, {4300, 4340}};
  for (size_t m = 1; m <= 66; m++) {
    const std::string key(m, 'A');
    for (const auto& range : sizes)
      for (size_t n = range[0]; n < range[1] && n <= room; n++) {
        // Runs of m a's, each ending in a backslash, the last at the end.
        char* buf = map + room - n;
        for (size_t k = 0; k < n; k++) buf[k] = (n - k) % (m + 1) == 1 ? '\\' : 'a';
        ASSERT_EQ(n, fold_search_last_component(buf, n, 0, key.data(), m)) << n << " bytes, key of " << m;
      }
  }
  munmap(map, room + page);
}

// Keys of one and two bytes, whose two probes are the whole key: only a to
// z fold, so a byte that differs from the key's only in the bit between
// the cases ('@' and '`', '[' and '{') is no match. Planted in a buffer
// long enough for the blocks of either width.
TEST_P(FoldSearchWidths, OnlyLettersFoldInTheWholeOfAShortKey) {
  struct Case {
    const char* key;
    const char* planted;
  } cases[] = {
      {"@", "`"},   {"[", "{"},   {"^", "~"},      {"1", "\x11"}, {"\x80", "\xa0"},
      {"@@", "``"}, {"[[", "{{"}, {"A@", "a`"},    {"Z[", "z{"},   {"A", "a"},
      {"Z", "z"},   {"AZ", "az"}, {"\x81", "\x81"},
  };
  for (const Case& c : cases)
    for (size_t at : {0, 5, 50, 98}) {
      std::string buf(100, 'x');
      buf.replace(at, strlen(c.planted), c.planted);
      std::string key = c.key;
      ASSERT_EQ(plain_last_component(buf, 0, key),
                fold_search_last_component(buf.data(), buf.size(), 0, key.data(), key.size()))
          << c.key << " in " << c.planted << " at " << at;
    }
}

// A key that ends the buffer lies in the last component whatever byte
// comes past the length given: a backslash there is not the buffer's.
TEST_P(FoldSearchWidths, AKeyAtTheEndIsDecidedWithinTheLengthGiven) {
  for (const std::string& key : {std::string("AB"), std::string("A"), std::string(40, 'A')})
    for (size_t n : {key.size(), key.size() + 3, key.size() + 16, (size_t)70, (size_t)150}) {
      std::string buf(n - key.size(), 'x');
      for (char c : key) buf += (char)tolower((unsigned char)c);
      buf += '\\';
      ASSERT_EQ(n - key.size(), fold_search_last_component(buf.data(), n, 0, key.data(), key.size()))
          << n << " bytes, key of " << key.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, FoldSearchWidths, ::testing::Values(FOLD_SEARCH_WIDEST, FOLD_SEARCH_SSE2));

}  // namespace
