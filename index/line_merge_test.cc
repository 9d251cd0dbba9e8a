#include "index/line_merge.h"

#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

int append(void* ctx, const char* data, size_t len) {
  ((std::string*)ctx)->append(data, len);
  return 1;
}

int drop_marked(const Line* l, void*) { return l->len > 0 && l->text[l->len - 1] == 'x'; }

// What the whole-list way gives: every line, the dropped gone, the added
// in, sorted, unique, LF after each.
std::string sorted_whole(const std::string& data, const std::string& add) {
  LineList lines;
  EXPECT_EQ(1, line_list_split(&lines, data.data(), data.size()));
  line_list_filter(&lines, drop_marked, NULL);
  EXPECT_EQ(1, line_list_split(&lines, add.data(), add.size()));
  line_list_sort_unique(&lines);
  size_t len = 0;
  char* joined = line_list_join(&lines, &len);
  std::string out(joined, len);
  free(joined);
  return out;
}

// The layout tells where every byte written came from: the runs of old
// bytes and the added lines, in order, with nothing between them but the
// LF a last line was given.
void expect_layout_tells(const std::string& data, const LineList& in, const std::string& out,
                         const MergeLayout& m) {
  EXPECT_EQ(0, m.no_memory);
  EXPECT_EQ(out.size(), m.new_len);
  std::string told;
  size_t r = 0, a = 0;
  while (r < m.runs.size() || a < m.added.size()) {
    if (a == m.added.size() || (r < m.runs.size() && m.runs[r].new_at < m.added[a].new_at)) {
      const MergeRun& run = m.runs[r++];
      ASSERT_LE(run.old_end, data.size());
      EXPECT_EQ(told.size(), run.new_at);
      told += data.substr(run.old_at, run.old_end - run.old_at);
    } else {
      const MergeAdded& add = m.added[a++];
      if (!told.empty() && told.size() + 1 == add.new_at && told.back() != '\n') told += "\n";
      EXPECT_EQ(told.size(), add.new_at);
      told += std::string(in[add.add].text, in[add.add].len) + "\n";
    }
  }
  if (told.size() + 1 == out.size()) told += "\n";
  EXPECT_EQ(out, told);
}

MergeResult merged(const std::string& data, const std::string& add, std::string* out) {
  LineList in;
  EXPECT_EQ(1, line_list_split(&in, add.data(), add.size()));
  line_list_sort_unique(&in);
  LineOut o = {append, out};
  MergeLayout m;
  MergeResult r = merge_lines(data.data(), data.size(), in.data(), in.size(), drop_marked, NULL, &o, &m);
  if (r == MERGE_DONE) expect_layout_tells(data, in, *out, m);
  return r;
}

// Random small indexes over few distinct lines, so that duplicates, CR LF
// twins, empty lines, a last line without LF, lines both dropped and added
// and prefixes of one another all come up.
TEST(LineMerge, GivesWhatSortingTheWholeListGives) {
  const char* words[] = {"", "\\a", "\\a\r", "\\a\\b", "\\ax", "\\a\\bx", "\\b", "\\b\r", "\\c", "\\cx", "\\a b"};
  std::mt19937 rng(7);
  int unsorted = 0;
  for (int round = 0; round < 6000; round++) {
    // Cut into parts as a large index is, so that a part's edges fall
    // between duplicates, added lines and the lines they stand beside.
    g_merge_parts = 1 + round % 5;
    std::vector<std::string> lines;
    for (int n = rng() % 12; n > 0; n--) lines.push_back(words[rng() % 11]);
    if (rng() % 4) std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
      return line_order(a.data(), a.size(), b.data(), b.size()) < 0;
    });
    std::string data, add;
    for (const std::string& l : lines) data += l + "\n";
    if (!data.empty() && rng() % 3 == 0) data.pop_back();
    for (int n = rng() % 4; n > 0; n--) add += std::string(words[1 + rng() % 10]) + "\n";
    std::string out;
    MergeResult r = merged(data, add, &out);
    if (r == MERGE_UNSORTED) {
      unsorted++;
      std::vector<std::string> sorted = lines;
      std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return line_order(a.data(), a.size(), b.data(), b.size()) < 0;
      });
      EXPECT_NE(sorted, lines) << "refused a sorted index: " << data;
      continue;
    }
    EXPECT_EQ(MERGE_DONE, r);
    EXPECT_EQ(sorted_whole(data, add), out) << "index: " << data << "\nadd: " << add;
  }
  g_merge_parts = 0;
  EXPECT_GT(unsorted, 0);
}

int refuse_write(void*, const char*, size_t) { return 0; }

TEST(LineMerge, AFailedWriteStopsIt) {
  std::string data = "\\a\n\\b\n";
  LineOut o = {refuse_write, NULL};
  Line add = {"\\c", 2};
  EXPECT_EQ(MERGE_WRITE_FAILED, merge_lines(data.data(), data.size(), &add, 1, NULL, NULL, &o));
}

}  // namespace
