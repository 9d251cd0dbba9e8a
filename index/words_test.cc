#include "index/words.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index/name_pattern.h"
#include "index/narrow.h"

namespace {

int passes(const std::vector<const char*>& words, const std::string& line) {
  PathWords w(words.data(), words.size());
  return path_words_match(&w, line.data(), line.size());
}

TEST(PathWords, EachWordInTurnAboveTheLastComponent) {
  struct Case {
    std::vector<const char*> words;
    const char* line;
    int passes;
  } cases[] = {
      {{}, "\\src", 1},
      {{"alpha"}, "\\home\\alpha\\src", 1},
      {{"ALPHA"}, "\\home\\Alpha\\src", 1},             // a to z in any case
      {{"alp"}, "\\home\\xalpy\\src", 1},               // anywhere inside a component
      {{"src"}, "\\home\\alpha\\src", 0},               // the last component is the name's
      {{"alpha"}, "\\alpha", 0},                        // only the root above
      {{"home", "alpha"}, "\\home\\alpha\\src", 1},
      {{"alpha", "home"}, "\\home\\alpha\\src", 0},      // in the order given
      {{"al", "ph"}, "\\home\\alpha\\src", 1},
      {{"alp", "pha"}, "\\home\\alpha\\src", 0},        // each after the end of the one before
      {{"alp", "pha"}, "\\alpha\\alpha\\src", 1},
      {{"a", "a"}, "\\a\\src", 0},
      {{"home/alpha"}, "\\home\\alpha\\src", 1},        // a slash is the index's backslash
      {{"alpha/"}, "\\alpha\\src", 1},                  // the backslash before the name counts
      {{"alpha/"}, "\\alphabet\\src", 0},
      {{"", "alpha"}, "\\alpha\\src", 1},               // an empty word asks nothing
      {{"\xc3\xa9"}, "\\caf\xc3\xa9\\src", 1},          // other bytes as they are
      {{"\xc3\x89"}, "\\caf\xc3\xa9\\src", 0},
  };
  for (const Case& c : cases) {
    std::string what = std::string(c.line) + " <";
    for (const char* w : c.words) what += std::string(" ") + w;
    EXPECT_EQ(c.passes, passes(c.words, c.line)) << what;
  }
}

// The limit of a narrowing counts only what the words leave.
TEST(PathWords, TheLimitCountsWhatTheWordsLeave) {
  std::string index;
  for (int i = 0; i < 50; i++) index += "\\other" + std::to_string(i) + "\\src\n";
  index += "\\alpha\\src\n";
  const char* words[] = {"alpha"};
  PathWords w(words, 1);
  NamePattern p("src", 0);
  Candidates c(10);
  c.words = &w;
  ASSERT_EQ(1, narrow_buffer(&c, index.data(), index.size(), p.get()));
  EXPECT_EQ(0, c.over);
  ASSERT_EQ(1u, c.items.size());
  EXPECT_EQ("\\alpha\\src", std::string(c.items[0].text, c.items[0].len));
}

}  // namespace
