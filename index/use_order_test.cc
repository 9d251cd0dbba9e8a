/*
 * Checks the scoring of uses by age, the summing of store and visits, and the final order of a
 * lookup. The time is fixed, so the expected values do not depend on the clock. Each table row is
 * a case of its own, named in the failure message by its age or its description.
 */
#include "index/use_order.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const long long kNow = 1800000000;

// The ages stand in pairs on both sides of each limit: 86399 seconds still doubles rank 3 to 6,
// 86400 halves it to 1.5.
TEST(UseOrder, ScoresWeighRankByHowLately) {
  struct Case {
    long long ago;
    double rank, score;
  } cases[] = {
      {0, 3, 12},           {3599, 3, 12},         {3600, 3, 6},           {86399, 3, 6},
      {86400, 3, 1.5},      {7 * 86400 - 1, 3, 1.5}, {7 * 86400, 3, 0.75}, {400 * 86400, 8, 2},
      {-60, 2, 8},  // a clock set back: as now
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(c.score, use_score(DirUse{c.rank, kNow - c.ago}, kNow)) << c.ago;
}

// The store's uses and the visits not yet folded add up; lines neither
// names have none.
TEST(UseOrder, UsesComeFromTheStoreAndTheVisits) {
  std::vector<std::string> texts = {"\\a", "\\b", "\\c", "\\d"};
  LineList lines;
  for (const std::string& t : texts) lines.push_back(Line{t.data(), t.size()});
  // With the visits below, \a gets 2 + 1 = 3 and the visit's time 400, while \b gets 5 + 1 = 6 and
  // keeps 300, later than its visit at 200.
  std::string store = "2 100 \\a\n5 300 \\b\n7 50 \\elsewhere\n";
  std::string visits = "400 \\a\n\\c\n200 \\b\n";
  std::vector<DirUse> uses = uses_of(lines, store, visits, kNow);
  ASSERT_EQ(4u, uses.size());
  EXPECT_DOUBLE_EQ(3, uses[0].rank);
  EXPECT_EQ(400, uses[0].last);
  EXPECT_DOUBLE_EQ(6, uses[1].rank);
  EXPECT_EQ(300, uses[1].last);
  // A line of the older form counts as made now.
  EXPECT_DOUBLE_EQ(1, uses[2].rank);
  EXPECT_EQ(kNow, uses[2].last);
  EXPECT_DOUBLE_EQ(0, uses[3].rank);
}

TEST(UseOrder, EqualNamesThenScoreThenTheEnginesOrder) {
  struct Case {
    const char* what;
    std::vector<int> engine;     // the engine's scores, in its order
    std::vector<double> scores;  // use scores, the same order
    std::vector<int> want;       // the positions, in the lookup's order
  } cases[] = {
      {"used most first", {1, 1, 1}, {0, 5, 2}, {1, 2, 0}},
      {"an equal name before any use", {0, 1, 3}, {0, 9, 4}, {0, 1, 2}},
      {"equal names by use among themselves", {0, 0, 2}, {1, 3, 8}, {1, 0, 2}},
      {"ties keep the engine's order", {1, 2, 2, 4}, {2, 0, 2, 0}, {0, 2, 1, 3}},
      {"never used keep it too", {1, 1, 1}, {0, 0, 0}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    Candidates cands;
    std::vector<std::string> texts;
    // All texts are made before a Line points into them, since growing the vector may move the
    // strings.
    for (size_t i = 0; i < c.engine.size(); i++) texts.push_back("\\" + std::to_string(i));
    for (size_t i = 0; i < c.engine.size(); i++) {
      cands.items.push_back(Line{texts[i].data(), texts[i].size()});
      cands.scores.push_back(c.engine[i]);
    }
    std::vector<double> s = c.scores;
    order_by_use(&cands, &s);
    std::vector<int> got;
    // Each text is a backslash and the starting position, so the number read back tells where the
    // candidate came from.
    for (const Line& l : cands.items) got.push_back(std::stoi(std::string(l.text + 1, l.len - 1)));
    EXPECT_EQ(c.want, got) << c.what;
    // Both score arrays must have moved with their candidates.
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_DOUBLE_EQ(c.scores[(size_t)got[i]], s[i]) << c.what;
      EXPECT_EQ(c.engine[(size_t)got[i]], cands.scores[i]) << c.what;
    }
  }
}

}  // namespace
