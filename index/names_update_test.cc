// The names file carried over from the old one by a merge's layout, or
// built from the lines as the merge wrote them, is the one a whole build of
// the new index gives, byte for byte; an old file that cannot be trusted is
// never the start, and a change that adds most lines does not start from
// the old one at all.
#include "index/names_update.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index/names_file.h"
#include "index/names_format.h"
#include "index/names_write.h"
#include "tests/scratch_dir.h"

namespace {

int append(void* ctx, const char* data, size_t len) {
  ((std::string*)ctx)->append(data, len);
  return 1;
}

int drop_marked(const Line* l, void*) { return l->len > 0 && l->text[l->len - 1] == 'x'; }

std::string whole_build(const std::string& index) {
  struct stat st;
  EXPECT_EQ(0, stat(index.c_str(), &st));
  std::string data = file_bytes(index);
  NamesImage b;
  EXPECT_EQ(NAMES_BUILT, names_build_whole(data.data(), data.size(), &b));
  names_image_stamp(&b, st);
  return std::string(b.data.get(), b.len);
}

struct Rewrite {
  std::string index, names;
  struct stat old_st;
  LineList in;
  MergeLayout layout;
};

// Writes `old` with its names file, then merges `add` into it and drops the
// lines ending in x, the new index renamed into place as a rewrite does.
// 0 when the merge could not stream (an old index out of order).
NamesUpdate update(const Rewrite& r, const std::string& old, bool from_old = true) {
  NamesUpdateJob job;
  names_update_prepare(&job, r.index.c_str(), from_old ? &r.old_st : NULL, old.data(), &r.layout, LineSpan(r.in.data(), r.in.size()));
  return names_update_finish(&job, r.index.c_str());
}

int rewrite(const std::string& dir, const std::string& old, const std::string& add, Rewrite* r) {
  r->index = dir + "/index";
  r->names = r->index + ".names";
  put_file(r->index, old);
  EXPECT_TRUE(names_file_write(r->index.c_str(), old.data(), old.size()));
  EXPECT_EQ(0, stat(r->index.c_str(), &r->old_st));
  r->in.clear();
  EXPECT_EQ(1, line_list_split(&r->in, add.data(), add.size()));
  line_list_sort_unique(&r->in);
  std::string out;
  LineOut o = {append, &out};
  r->layout = MergeLayout();
  MergeResult m = merge_lines(old.data(), old.size(), r->in.data(), r->in.size(), drop_marked, NULL, &o,
                              &r->layout);
  if (m != MERGE_DONE) return 0;
  put_file(dir + "/new", out);
  EXPECT_EQ(0, rename((dir + "/new").c_str(), r->index.c_str()));
  return 1;
}

// Random small indexes over names that share lines, differ only in case,
// are no entries (no leading separator, an overlong name) or come with a
// CR, so that names come and go, lose their first line or gain one before
// it, over duplicates, a last line without LF and a final Ctrl-Z.
TEST(NamesUpdate, GivesWhatAWholeBuildGives) {
  ScratchDir dir("names-update");
  std::string long_name(300, 'n');
  const char* words[] = {"\\a\\doc", "\\b\\doc",  "\\b\\DOC", "\\c\\docx", "\\c\\src", "\\d\\src\r",
                         "rel\\doc", "\\e\\Doc",  "\\f\\x",   "\\g",       "",         "\\h\\mañana",
                         "\\",        "\\a\\"};
  const size_t count = sizeof words / sizeof *words;
  std::mt19937 rng(11);
  int updated = 0;
  for (int round = 0; round < 400; round++) {
    std::vector<std::string> lines;
    for (int n = rng() % 14; n > 0; n--) lines.push_back(words[rng() % count]);
    if (rng() % 5 == 0) lines.push_back("\\i\\" + long_name);
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
      return line_order(a.data(), a.size(), b.data(), b.size()) < 0;
    });
    std::string old, add;
    for (const std::string& l : lines) old += l + "\n";
    if (!old.empty() && rng() % 4 == 0) old.pop_back();
    if (rng() % 6 == 0) old += "\x1a";
    for (int n = rng() % 4; n > 0; n--) add += std::string(words[rng() % count]) + "\n";
    if (rng() % 3 == 0) add += "\\new" + std::to_string(rng() % 3) + "\\doc" + std::to_string(rng() % 3) + "\n";
    Rewrite r;
    if (!rewrite(dir.path, old, add, &r)) continue;
    SCOPED_TRACE("old: " + old + "\nadd: " + add);
    // From the old names file, and with none (a first write, say).
    bool from_old = round % 3 != 0;
    if (!from_old) unlink(r.names.c_str());
    ASSERT_EQ(NAMES_UPDATED, update(r, old, from_old));
    EXPECT_EQ(whole_build(r.index), file_bytes(r.names));
    updated++;
  }
  EXPECT_GT(updated, 300);
}

// Only a names file that names the old index as it was, whole and sound,
// is the start; otherwise the lines are read as the merge wrote them.
TEST(NamesUpdate, AnOldFileThatCannotBeTrustedIsNotTheStart) {
  ScratchDir dir("names-update");
  std::vector<std::string> lines;
  for (int i = 0; i < 20; i++) lines.push_back("\\a" + std::to_string(i) + "\\doc"), lines.push_back("\\c" + std::to_string(i));
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return line_order(a.data(), a.size(), b.data(), b.size()) < 0;
  });
  std::string old, add = "\\b\\doc\n";
  for (const std::string& l : lines) old += l + "\n";
  struct Case {
    const char* what;
    void (*spoil)(Rewrite* r);
  } cases[] = {
      {"missing", [](Rewrite* r) { unlink(r->names.c_str()); }},
      {"of another state of the index", [](Rewrite* r) { r->old_st.st_mtim.tv_nsec ^= 1; }},
      {"a byte of its tables changed",
       [](Rewrite* r) {
         std::string b = file_bytes(r->names);
         b[sizeof(NamesHeader) + 9] ^= 4;
         put_file(r->names, b);
       }},
      {"cut short",
       [](Rewrite* r) {
         std::string b = file_bytes(r->names);
         put_file(r->names, b.substr(0, b.size() - 4));
       }},
      // Lies under resealed sums, which a carry-over would copy.
      {"a name renamed",
       [](Rewrite* r) {
         std::string b = file_bytes(r->names);
         size_t at = b.find("DOC\n", sizeof(NamesHeader));
         ASSERT_NE(std::string::npos, at);
         b[at + 2] = 'X';
         names_reseal(&b[0], b.size());
         put_file(r->names, b);
       }},
      {"a name's lines made none",
       [](Rewrite* r) {
         std::string b = file_bytes(r->names);
         NamesHeader h;
         memcpy(&h, b.data(), sizeof h);
         NamesLayout l = names_layout(h);
         memcpy(&b[l.firsts_at], &b[l.firsts_at + 4], 4);
         names_reseal(&b[0], b.size());
         put_file(r->names, b);
       }},
  };
  for (const Case& c : cases) {
    Rewrite r;
    ASSERT_EQ(1, rewrite(dir.path, old, add, &r));
    c.spoil(&r);
    EXPECT_EQ(NAMES_UPDATED, update(r, old)) << c.what;
    EXPECT_EQ(whole_build(r.index), file_bytes(r.names)) << c.what;
  }
  // A layout the merge could not finish telling: nothing is made.
  Rewrite r;
  ASSERT_EQ(1, rewrite(dir.path, old, add, &r));
  r.layout.no_memory = 1;
  EXPECT_EQ(NAMES_NO_START, update(r, old));
}

// An old names file that hides lines (written by a fault or by hand, with
// the old index's identity) does not outlive a change that adds most of the
// lines anew, as a whole scan does: the new one has every line.
TEST(NamesUpdate, AWrongOldFileDoesNotOutliveAWholeScan) {
  ScratchDir dir("names-update");
  std::string old = "\\a\\doc\n\\b\\src\n", add = "\\a\\doc\n\\b\\doc\n\\b\\src\n\\c\\doc\n";
  Rewrite r;
  ASSERT_EQ(1, rewrite(dir.path, old, add, &r));
  NamesImage hiding;
  const char* fewer = "\\a\\doc\n";
  ASSERT_EQ(NAMES_BUILT, names_build_whole(fewer, strlen(fewer), &hiding));
  names_image_stamp(&hiding, r.old_st);
  put_file(r.names, std::string(hiding.data.get(), hiding.len));
  EXPECT_EQ(NAMES_UPDATED, update(r, old));
  EXPECT_EQ(whole_build(r.index), file_bytes(r.names));
}

// An index of some MB is read in parts on several threads; the names come
// out numbered as one pass numbers them, whatever the pieces it is given in.
TEST(NamesUpdate, ALargeIndexReadInPartsGivesWhatOnePassGives) {
  std::string data;
  std::mt19937 rng(5);
  while (data.size() < (12u << 20)) {
    data += "\\home\\p" + std::to_string(rng() % 5000) + "\\";
    data += rng() % 3 ? "Name" + std::to_string(rng() % 40000) : "x" + std::to_string(data.size());
    data += rng() % 50 ? "\n" : "\r\n";
  }
  NamesImage whole, parts;
  ASSERT_EQ(NAMES_BUILT, names_build_whole(data.data(), data.size(), &whole));
  // Cut at a few line starts, as a merge's runs and added lines come.
  std::vector<NamesPiece> pieces;
  size_t at = 0;
  for (size_t cut : {(size_t)1000, data.size() / 3, data.size() / 3 + 50, data.size()}) {
    size_t end = cut < data.size() ? data.find('\n', cut) + 1 : data.size();
    pieces.push_back(NamesPiece{data.data() + at, end - at, at});
    at = end;
  }
  ASSERT_EQ(NAMES_BUILT, names_build(pieces, data.size(), &parts));
  EXPECT_TRUE(whole.len == parts.len && memcmp(whole.data.get(), parts.data.get(), whole.len) == 0);
}

}  // namespace
