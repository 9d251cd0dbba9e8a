/*
 * Checks the line list end to end: splitting a buffer, sorting with duplicates dropped, filtering,
 * joining, and the test of one line lying at or below another. A list holds pointers into text it
 * does not own, so the helpers copy its lines into strings before comparing them, and the text has
 * to stay alive until then. Most tests walk a table of cases whose label or inputs are printed on
 * failure. The large sort is checked against the standard library's own sort of the same strings.
 */
#include "index/lines.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

typedef std::vector<std::string> Strings;

Strings strings_of(const LineList& list) {
  Strings out;
  for (size_t i = 0; i < list.size(); i++) out.push_back(std::string(list[i].text, list[i].len));
  return out;
}

Strings split(const std::string& data) {
  LineList list = {};
  EXPECT_EQ(1, line_list_split(&list, data.data(), data.size()));
  Strings out = strings_of(list);
  return out;
}

TEST(Lines, SplitOnLineFeedOnly) {
  struct Case {
    const char* what;
    // A std::string and not a C string, because one case holds a NUL: built with its length of 5
    // it keeps the bytes after the NUL, where a plain literal would end there.
    std::string data;
    Strings lines;
  } cases[] = {
      {"empty buffer", "", {}},
      {"one line", "\\a\n", {"\\a"}},
      {"last line without LF kept", "\\a\n\\b", {"\\a", "\\b"}},
      {"blank lines are lines", "\n\n", {"", ""}},
      {"CR kept as a byte", "\\a\r\n\\b\r", {"\\a\r", "\\b\r"}},
      {"NUL kept as a byte", std::string("\\a\0b\n", 5), {std::string("\\a\0b", 4)}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.lines, split(c.data)) << c.what;
}

// Room is taken by a guess from the buffer's start; a guess short or long
// of the truth still gives every line.
TEST(Lines, SplitOfALargeBufferKeepsEveryLine) {
  // Both orders come to 420400 bytes and 40200 lines, but the guess sees only the first 65536
  // bytes. With the short lines first it counts 21846 there and reserves room for about 154000;
  // with the long ones first it counts 44 and reserves about 310, so the pushes must grow the
  // list.
  Strings shorts(40000, "\\a"), longs(200, "\\" + std::string(1500, 'b'));
  for (const Strings* order : {&shorts, &longs}) {
    Strings want = *order;
    const Strings& rest = order == &shorts ? longs : shorts;
    want.insert(want.end(), rest.begin(), rest.end());
    std::string data;
    for (const std::string& l : want) data += l + "\n";
    EXPECT_EQ(want, split(data));
  }
}

TEST(Lines, SplitAppendsToWhatIsThere) {
  LineList list = {};
  // Two named buffers, since the list points into both until the final comparison.
  std::string a = "\\x\n", b = "\\y\n\\z";
  ASSERT_EQ(1, line_list_split(&list, a.data(), a.size()));
  ASSERT_EQ(1, line_list_split(&list, b.data(), b.size()));
  EXPECT_EQ((Strings{"\\x", "\\y", "\\z"}), strings_of(list));
}

Strings sort_unique(const Strings& in) {
  LineList list = {};
  // Taken by reference: the list keeps each pointer, and a copy made per turn would be gone before
  // the sort.
  for (const std::string& s : in) EXPECT_EQ(1, line_list_push(&list, s.data(), s.size()));
  line_list_sort_unique(&list);
  Strings out = strings_of(list);
  return out;
}

// The case with lines to merge in splits three ways: \a \c \e is the run at the front, the final
// \a the run at the back, and \b \f the middle that gets sorted. Two merges then put both \a side
// by side, where dropping equal neighbours can find them.
TEST(Lines, SortByUnsignedBytesThenDropDuplicates) {
  struct Case {
    const char* what;
    Strings in;
    Strings out;
  } cases[] = {
      {"nothing", {}, {}},
      {"leading part first", {"\\ab", "\\a", "\\a\\b"}, {"\\a", "\\a\\b", "\\ab"}},
      {"duplicates go", {"\\b", "\\a", "\\b", "\\a", "\\b"}, {"\\a", "\\b"}},
      {"bytes above 0x7f sort last", {"\\\xc3\xa9", "\\z", "\\A"}, {"\\A", "\\z", "\\\xc3\xa9"}},
      {"blank line first, kept once", {"\\a", "", ""}, {"", "\\a"}},
      {"CR makes a different line", {"\\a\r", "\\a"}, {"\\a", "\\a\r"}},
      {"sorted run, then lines to merge in", {"\\a", "\\c", "\\e", "\\b", "\\f", "\\a"},
       {"\\a", "\\b", "\\c", "\\e", "\\f"}},
      {"sorted run, lines, sorted run", {"\\b", "\\d", "\\z", "\\a", "\\c", "\\e", "\\y"},
       {"\\a", "\\b", "\\c", "\\d", "\\e", "\\y", "\\z"}},
      {"two sorted runs only", {"\\c", "\\d", "\\a", "\\b", "\\c"}, {"\\a", "\\b", "\\c", "\\d"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, sort_unique(c.in)) << c.what;
}

// Fixed seeds give the same lines on every run. At most 10000 different lines can come out (5000
// numbers, with or without the \xff component), so 20000 draws are sure to hold duplicates.
Strings random_lines(unsigned seed, int count) {
  Strings out;
  for (int i = 0; i < count; i++) {
    seed = seed * 1103515245u + 12345u;
    out.push_back("\\d" + std::to_string(seed % 5000) + (seed & 0x100 ? "\\\xff" : ""));
  }
  return out;
}

// Sorting a large list must agree with a plain byte order, whether it
// starts as a sorted index with lines added or in no order at all.
TEST(Lines, SortManyLinesMatchesByteOrder) {
  Strings shuffled = random_lines(12345, 20000);
  Strings index_plus = random_lines(999, 20000);
  std::sort(index_plus.begin(), index_plus.end());
  Strings added = random_lines(7, 300);
  index_plus.insert(index_plus.end(), added.begin(), added.end());
  // Then a sorted walk's lines after them.
  Strings index_added_walk = index_plus;
  Strings walk = random_lines(31, 20000);
  std::sort(walk.begin(), walk.end());
  index_added_walk.insert(index_added_walk.end(), walk.begin(), walk.end());
  for (const Strings& in : {shuffled, index_plus, index_added_walk}) {
    Strings expected = in;
    // std::string compares bytes as unsigned and puts a leading part first, the same order as
    // line_order, so it can serve as the reference.
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(expected, sort_unique(in));
  }
}

int drop_starting_with_x(const Line* line, void* ctx) {
  (*(int*)ctx)++;
  // The length is checked first because a line is not NUL-terminated and a blank one has no second
  // byte.
  return line->len > 1 && line->text[1] == 'x';
}

TEST(Lines, FilterKeepsOrderOfTheRest) {
  std::string data = "\\x1\n\\a\n\\x2\n\\b\n\\x3\n";
  LineList list = {};
  ASSERT_EQ(1, line_list_split(&list, data.data(), data.size()));
  int asked = 0;
  line_list_filter(&list, drop_starting_with_x, &asked);
  // One call for each of the five lines: a predicate with a side effect, as here, relies on not
  // being asked twice.
  EXPECT_EQ(5, asked);
  EXPECT_EQ((Strings{"\\a", "\\b"}), strings_of(list));
}

TEST(Lines, JoinEndsEveryLine) {
  struct Case {
    const char* what;
    std::string data;
    std::string joined;
  } cases[] = {
      {"empty list, empty buffer", "", ""},
      {"last line gets its LF", "\\a\n\\b", "\\a\n\\b\n"},
      {"blank lines kept", "\n\\a\n\n", "\n\\a\n\n"},
  };
  for (const Case& c : cases) {
    LineList list = {};
    ASSERT_EQ(1, line_list_split(&list, c.data.data(), c.data.size()));
    EXPECT_EQ(c.joined, line_list_join(&list)) << c.what;
  }
}

TEST(Lines, AtOrBelowComparesWholeComponents) {
  struct Case {
    const char* line;
    const char* dir;
    int below;
  } cases[] = {
      {"\\a", "\\a", 1},
      {"\\a\\b", "\\a", 1},
      {"\\a\\b\\c", "\\a\\b", 1},
      {"\\ab", "\\a", 0},
      {"\\a", "\\a\\b", 0},
      {"\\b\\a", "\\a", 0},
      {"\\a\\b", "\\a\\", 1},
      {"\\ab", "\\a\\", 0},
      {"\\a", "\\a\\", 1},
      {"\\a\\b", "\\", 1},
      {"\\", "\\", 1},
      {"a", "\\", 0},
      {"", "\\", 0},
      {"\\a", "", 0},
      {"\\A", "\\a", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.below, line_at_or_below(c.line, strlen(c.line), c.dir, strlen(c.dir)))
        << c.line << " under " << c.dir;
  }
}

}  // namespace
