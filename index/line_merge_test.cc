#include "index/line_merge.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sys/file_edit.h"
#include "sys/mapped_file.h"
#include "sys/seams.h"
#include "tests/scratch_dir.h"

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
  return line_list_join(&lines);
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
    g_seams.merge_parts = 1 + round % 5;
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
  g_seams = Seams();
  EXPECT_GT(unsorted, 0);
}

int refuse_write(void*, const char*, size_t) { return 0; }

TEST(LineMerge, AFailedWriteStopsIt) {
  std::string data = "\\a\n\\b\n";
  LineOut o = {refuse_write, NULL};
  Line add = {"\\c", 2};
  EXPECT_EQ(MERGE_WRITE_FAILED, merge_lines(data.data(), data.size(), &add, 1, NULL, NULL, &o));
}

// Writes into a file sink as a streamed rewrite does, after cutting the
// mapped old index short the first time it is called: another program
// truncating the index once its lines were looked at.
struct CutThenSink {
  int old_fd;
  int cut;
  FileSink* sink;
};

int cut_then_sink(void* ctx, const char* data, size_t len) {
  CutThenSink* c = (CutThenSink*)ctx;
  if (!c->cut) {
    c->cut = 1;
    EXPECT_EQ(0, ftruncate(c->old_fd, 0));
  }
  return file_sink_write(c->sink, data, len);
}

// A map cut short while its runs are written stops the merge as cut short,
// whether a run is copied through the sink's buffer or is long enough to
// go to the file as it is (there the kernel meets the missing pages, and
// must not make it a failed write: the index is unchanged either way, but
// the user is told "Bad address" instead of what happened).
TEST(LineMerge, AMapCutShortWhileWrittenIsCutShortWhateverTheRunsLength) {
  ScratchDir dir("merge-cut");
  struct Case {
    const char* what;
    size_t bytes;
  } cases[] = {{"a run shorter than half the buffer", 16 << 10}, {"a run of a megabyte", 1 << 20}};
  for (const Case& c : cases) {
    std::string old;
    for (int i = 0; old.size() < c.bytes; i++) old += "\\a\\" + std::to_string(100000 + i) + "\n";
    std::string path = dir.path + "/index", temp = dir.path + "/new";
    put_file(path, old);
    int old_fd = open(path.c_str(), O_RDWR);
    ASSERT_LE(0, old_fd);
    MappedFile map;
    ASSERT_EQ(1, map_file(old_fd, old.size(), &map, NULL));
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_LE(0, fd);
    FileSink sink = {fd, &kSystemFileIo, Bytes(), {0, NULL}};
    ASSERT_TRUE(sink.buf.try_reserve(1 << 18));
    CutThenSink cut = {old_fd, 0, &sink};
    LineOut o = {cut_then_sink, &cut};
    Line add = {"\\b", 2};
    EXPECT_EQ(MERGE_CUT_SHORT, merge_lines(map.data, map.len, &add, 1, NULL, NULL, &o)) << c.what;
    close(fd);
    map.reset();
    close(old_fd);
  }
}

}  // namespace
