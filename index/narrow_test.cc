#include "index/narrow.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index/name_pattern.h"
#include "match/text/fold_search.h"
#include "sys/seams.h"
#include "tests/scratch_dir.h"

namespace {

typedef std::vector<std::string> Lines;

Lines texts(const Candidates& c) {
  Lines out;
  for (size_t i = 0; i < c.items.size(); i++) out.push_back(std::string(c.items[i].text, c.items[i].len));
  return out;
}

// The narrowing tests run once on each of the search's paths.
class Narrow : public ::testing::TestWithParam<FoldSearchWidth> {
 protected:
  void SetUp() override { fold_search_use(GetParam()); }
  void TearDown() override { fold_search_use(FOLD_SEARCH_WIDEST); }
};

INSTANTIATE_TEST_SUITE_P(EachPath, Narrow, ::testing::Values(FOLD_SEARCH_WIDEST, FOLD_SEARCH_SSE2),
                         [](const ::testing::TestParamInfo<FoldSearchWidth>& i) {
                           return std::string(i.param == FOLD_SEARCH_SSE2 ? "Sse2" : "Widest");
                         });

Lines narrowed(const std::string& data, const char* name, int exact, size_t limit = 0) {
  NamePattern p(name, exact);
  Candidates c(limit);
  EXPECT_EQ(1, narrow_buffer(&c, data.data(), data.size(), p.get()));
  candidates_rank(&c);
  Lines out = texts(c);
  return out;
}

TEST_P(Narrow, KeepsWhatTheEngineWouldMatch) {
  const std::string index =
      "\\home\\doc\\tools\n\\home\\MyDocs\n\\old\\doc\n\\home\\documents\n\\doc\n";
  struct Case {
    const char* name;
    int exact;
    Lines want;
  } cases[] = {
      {"doc", 0, {"\\doc", "\\old\\doc", "\\home\\documents", "\\home\\MyDocs"}},
      {"DOC", 1, {"\\doc", "\\old\\doc"}},
      {"tools", 0, {"\\home\\doc\\tools"}},
      {"home", 0, {}},  // an earlier component does not count
      {"x\\doc", 1, {"\\doc", "\\old\\doc"}},  // only the name's last part counts
      {"*", 0, {"\\doc", "\\home\\MyDocs", "\\home\\doc\\tools", "\\home\\documents", "\\old\\doc"}},
      {"zzz", 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, narrowed(index, c.name, c.exact)) << c.name;
}

TEST_P(Narrow, OnlyWholeEngineEntriesCanBeCandidates) {
  // Names of 199 bytes, so that only the length of the whole line counts.
  std::string longest;
  while (longest.size() + 200 <= 1997) longest += std::string(199, 'd') + "\\";
  longest += std::string(1997 - longest.size(), 'd');
  std::string too_long = longest + "d";
  std::string index = "\\crlf\\doc\r\n";   // CR LF: the CR is not part of the entry
  index += "\\mid\\do\rc\n";              // a CR inside cannot be sent as one entry
  index += "\\nul\\docZx\n";               // nor a NUL
  index += "relative\\doc\n";              // nor a path that is not absolute
  index += "\\" + longest + "\n";          // 1998 bytes: the longest one-entry line
  index += "\\" + too_long + "\n";         // 1999 bytes would reach the engine as two
  index += "\\n\\" + std::string(255, 'd') + "\n";  // a name of 255 bytes is one
  index += "\\n\\" + std::string(256, 'd') + "\\doc\n";  // one of 256 is none
  index += "\\last\\doc";                  // a last line without a line end
  index[index.find("docZx") + 3] = '\0';
  Lines got = narrowed(index, "d", 0);
  Lines want = {"\\crlf\\doc", "\\" + longest, "\\last\\doc", "\\n\\" + std::string(255, 'd')};
  EXPECT_EQ(want, got);
}

TEST_P(Narrow, DuplicatesGoAndTheLimitStops) {
  EXPECT_EQ((Lines{"\\a\\doc"}), narrowed("\\a\\doc\n\\a\\doc\n", "doc", 0));
  NamePattern p("doc", 0);
  Candidates c(2);
  std::string three = "\\1\\doc\n\\2\\doc\n\\3\\doc\n";
  EXPECT_EQ(1, narrow_buffer(&c, three.data(), three.size(), p.get()));
  EXPECT_EQ(1, c.over);
  EXPECT_EQ(2u, c.items.size());
}

// Random indexes: narrowing gives exactly the entries the engine's own rule
// scores as matches, for names of every kind.
TEST_P(Narrow, AgreesWithTheEngineRuleOnRandomIndexes) {
  std::mt19937 rng(7);
  const std::string alphabet = "abcDEFdocSRCxyz*Q\\";
  std::string index;
  Lines lines;
  for (int i = 0; i < 3000; i++) {
    std::string line = "\\";
    int len = 1 + (int)(rng() % 20);
    for (int k = 0; k < len; k++) line += alphabet[rng() % alphabet.size()];
    lines.push_back(line);
    index += line + "\n";
  }
  const char* names[] = {"doc", "DOC", "src", "x", "q", "*", "ab", "ff", "cD", "c\\src", "z*", "D", "\\"};
  for (const char* name : names)
    for (int exact = 0; exact < 2; exact++) {
      NamePattern p(name, exact);
      Lines want;
      for (const std::string& l : lines)
        if (entry_score_matches(entry_score(p.get(), l.data(), l.size()))) want.push_back(l);
      std::sort(want.begin(), want.end());
      want.erase(std::unique(want.begin(), want.end()), want.end());
      Lines got = narrowed(index, name, exact);
      std::sort(got.begin(), got.end());
      EXPECT_EQ(want, got) << name << " exact " << exact;
    }
}

// A file read in chunks gives what the whole buffer gives, lines cut by a
// chunk's end included.
TEST_P(Narrow, FileReadInChunksAsTheBufferWhole) {
  std::string data;
  // Over 8 MB, so that the file is also narrowed in parts by several threads.
  for (int i = 0; data.size() < (9u << 20); i++)
    data += "\\home\\projects\\p" + std::to_string(i) + (i % 7 ? "\\src" : "\\docs") + "\n";
  data += "\\end\\docs\x1a";
  ScratchDir dir("narrow");
  std::string path = dir.path + "/index";
  put_file(path, data);
  const char* name = path.c_str();
  NamePattern p("docs", 0);
  Candidates from_file;
  int existed = 0;
  EXPECT_EQ(1, narrow_file(&from_file, name, p.get(), &existed, NULL));
  EXPECT_EQ(1, existed);
  data.pop_back();  // the final Ctrl-Z is no part of the file's text
  Candidates whole;
  EXPECT_EQ(1, narrow_buffer(&whole, data.data(), data.size(), p.get()));
  EXPECT_EQ(texts(whole), texts(from_file));
  EXPECT_EQ("\\end\\docs", texts(from_file).back());
  Candidates none;
  EXPECT_EQ(1, narrow_file(&none, "/nonexistent/index", p.get(), &existed, NULL));
  EXPECT_EQ(0, existed);
}

int g_cut_to;
const char* g_cut_path;
void cut_file(void) { ASSERT_EQ(0, truncate(g_cut_path, g_cut_to)); }

// An index cut short by another program while it is mapped: the lookup
// lives on and narrows what the file holds now.
TEST(Narrow, AFileCutShortWhileMappedIsReadAsItIsNow) {
  std::string data;
  for (int i = 0; data.size() < (9u << 20); i++)
    data += "\\home\\projects\\p" + std::to_string(i) + (i % 7 ? "\\src" : "\\docs") + "\n";
  ScratchDir dir("narrow");
  std::string path = dir.path + "/index";
  put_file(path, data);
  const char* name = path.c_str();
  NamePattern p("docs", 0);
  g_cut_to = 40000;  // inside a page: past it the map has no pages
  g_cut_path = name;
  g_seams.narrow_mapped = cut_file;
  Candidates got;
  int existed = 0;
  EXPECT_EQ(1, narrow_file(&got, name, p.get(), &existed, NULL));
  g_seams = Seams();
  Candidates want;
  EXPECT_EQ(1, narrow_buffer(&want, data.data(), (size_t)g_cut_to, p.get()));
  EXPECT_EQ(texts(want), texts(got));
  EXPECT_LT(0u, want.items.size());
}

}  // namespace
