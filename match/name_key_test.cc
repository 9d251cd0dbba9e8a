/*
 * Checks the steps that rank an index entry: its path is cut to a key, the key is scored against a
 * pattern, and score and path together decide the order. The earlier tests take each step alone,
 * mostly from tables of cases, and the last one runs them in sequence over five lines.
 */
#include "match/name_key.h"

#include "match/candidate_list.h"
#include "match/order.h"
#include "match/score.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(NameKey, LastComponentUpperCased) {
  struct Case {
    const char* text;
    const char* key;
  } cases[] = {
      {"C:\\OS2\\dll", "DLL"},
      {"C:\\", ""},
      {"C:", "C:"},
      {"work/src", "WORK/SRC"},
      {"a\\b.c:d", "B.C:D"},
      {"C:\\caf\x84", "CAF\x84"},  // bytes above 0x7F are not folded
      {"C:\\x\\\xe1z", "\xe1Z"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char key[LINE_BUF_SIZE];
    EXPECT_EQ((int)strlen(c.key), schnipp(key, c.text)) << c.text;
    EXPECT_STREQ(c.key, key) << c.text;
  }
}

TEST(NameKey, ComponentThatDoesNotFitGivesNoKey) {
  std::string fits(LINE_BUF_SIZE - 1, 'a');
  std::string too_long(LINE_BUF_SIZE, 'a');
  char key[LINE_BUF_SIZE];
  EXPECT_EQ(LINE_BUF_SIZE - 1, schnipp(key, ("C:\\" + fits).c_str()));
  EXPECT_EQ(-1, schnipp(key, ("C:\\" + too_long).c_str()));
  // The buffer still held the 1999-byte key of the first call, so this shows that a refusal
  // empties it.
  EXPECT_STREQ("", key);
  // Only the last component counts towards the limit.
  EXPECT_EQ(3, schnipp(key, (too_long + "\\doc").c_str()));
}

// A loose score is 1 plus the offset of the first occurrence: "MYDOCDOC" has "DOC" at 2 and again
// at 5, and scores 3. An asterisk inside a key is an ordinary byte here.
TEST(Score, BothModes) {
  struct Case {
    const char* line_key;
    const char* pattern_key;
    int loose, exact;
  } cases[] = {
      {"DOC", "DOC", 0, 0},
      {"DOCUMENTS", "DOC", 1, NO_MATCH},
      {"MYDOCS", "DOC", 3, NO_MATCH},
      {"MYDOCDOC", "DOC", 3, NO_MATCH},
      {"TOOLS", "DOC", NO_MATCH, NO_MATCH},
      {"DO", "DOC", NO_MATCH, NO_MATCH},
      {"", "DOC", NO_MATCH, NO_MATCH},
      {"TOOLS", "", 1, NO_MATCH},
      {"", "", 0, 0},
      {"DOC*X", "DOC*", 1, NO_MATCH},
      {"DOCX", "DOC*", NO_MATCH, NO_MATCH},
      {"\x8e", "\x84", NO_MATCH, NO_MATCH},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.loose, compare_char_order(c.line_key, c.pattern_key, 0)) << c.line_key;
    EXPECT_EQ(c.exact, compare_char_order(c.line_key, c.pattern_key, 1)) << c.line_key;
  }
}

// Offset 1022 gives 1 + 1022 = 1023, the highest score of a match. Without the cap, offset 1023
// would give 1024, which is NO_MATCH.
TEST(Score, LateMatchStaysBelowNoMatch) {
  struct Case {
    int offset;
    int score;
  } cases[] = {{1021, 1022}, {1022, 1023}, {1023, 1023}, {1500, 1023}};
  for (const Case& c : cases) {
    std::string key = std::string(c.offset, 'X') + "DOC";
    EXPECT_EQ(c.score, compare_char_order(key.c_str(), "DOC", 0)) << c.offset;
  }
}

// Takes the list by value, so the caller's own stays unsorted. Each path must be non-NULL, as it
// becomes a std::string.
static std::vector<std::string> sorted_paths(std::vector<Candidate> list) {
  qsort(list.data(), list.size(), sizeof(Candidate), qcmp);
  std::vector<std::string> paths;
  for (const Candidate& c : list) paths.push_back(c.path);
  return paths;
}

// With equal scores the bytes decide: 'B' (0x42) precedes 'a' (0x61), and 0xE1 comes last, where a
// signed comparison would put it first.
TEST(Order, ScoreThenPathAsUnsignedBytes) {
  char a[] = "C:\\a", b[] = "C:\\B", hi[] = "C:\\\xe1", doc[] = "C:\\DOC", docx[] = "C:\\DOC\\X";
  std::vector<Candidate> list = {{a, 1}, {hi, 1}, {docx, 1}, {b, 1}, {doc, 1}};
  std::vector<std::string> want = {"C:\\B", "C:\\DOC", "C:\\DOC\\X", "C:\\a", "C:\\\xe1"};
  EXPECT_EQ(want, sorted_paths(list));
}

// The order the tool's narrowing sorts by: each pair both ways round.
TEST(Order, RankedSignIsScoreThenBytesThenLength) {
  struct Case {
    int score_a;
    const char* a;
    int score_b;
    const char* b;
    int sign;  // of compare_ranked(a, b); b against a gives the opposite
  } cases[] = {
      {1, "C:\\Z", 2, "C:\\A", -1},
      {3, "C:\\DOC", 3, "C:\\DOC", 0},
      {3, "C:\\a", 3, "C:\\\xe1", -1},
      {3, "C:\\DOC", 3, "C:\\DOC\\X", -1},
      {3, "C:\\DOCX", 3, "C:\\DOD", -1},
  };
  // Reduces the result to -1, 0 or 1, since only its sign has a meaning.
  auto sign = [](int score_x, const char* x, int score_y, const char* y) {
    int v = compare_ranked(score_x, x, strlen(x), score_y, y, strlen(y));
    return (v > 0) - (v < 0);
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.sign, sign(c.score_a, c.a, c.score_b, c.b)) << c.a << " " << c.b;
    EXPECT_EQ(-c.sign, sign(c.score_b, c.b, c.score_a, c.a)) << c.b << " " << c.a;
  }
}

// The lines score 1024, 3, 0, 1 and 0 in turn; the two zeros are then ordered by path, C: before
// D:.
TEST(Order, WorkedExample) {
  const char* lines[] = {"C:\\DOC\\TOOLS", "E:\\MYDOCS", "D:\\OLD\\DOC", "C:\\DOCUMENTS", "C:\\DOC"};
  std::vector<Candidate> list;
  char key[LINE_BUF_SIZE];
  for (const char* line : lines) {
    schnipp(key, line);
    // The cast is only to fit the field's type: these paths are literals, and must be neither
    // written nor freed.
    list.push_back({(char*)line, compare_char_order(key, "DOC", 0)});
  }
  std::vector<std::string> want = {"C:\\DOC", "D:\\OLD\\DOC", "C:\\DOCUMENTS", "E:\\MYDOCS",
                                   "C:\\DOC\\TOOLS"};
  EXPECT_EQ(want, sorted_paths(list));
  // The list is still in reading order here, so index 2 is "D:\OLD\DOC" and index 0 is
  // "C:\DOC\TOOLS".
  EXPECT_LT(qcmp(&list[2], &list[0]), 0);  // score 0 before score 1024
}
