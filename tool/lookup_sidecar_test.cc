// Lookups through the names file against lookups that read the whole
// index: the same candidates, in the same order, whatever the index holds;
// and a names file that cannot be trusted is passed over, never believed.
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index/name_pattern.h"
#include "index/names_build.h"
#include "index/names_file.h"
#include "index/names_format.h"
#include "index/names_write.h"
#include "index/sidecar_narrow.h"
#include "index/words.h"
#include "tests/scratch_dir.h"
#include "tool/lookup.h"

namespace {

struct Files {
  Context cx;
  std::string names;
  explicit Files(const std::string& dir) {
    cx.index = dir + "/index";
    cx.visits = dir + "/index.visits";
    cx.have_paths = 1;
    names = cx.index + ".names";
  }
};

// What a lookup hands on, as one text: a set over its limit is never shown,
// so only that it is over counts then.
std::string gathered(Files* f, const char* name, int exact, size_t limit, const PathWords* words = NULL) {
  Candidates c;
  int found = 0;
  int ok = lookup_gather(&f->cx, name, exact, words, limit, &c, &found);
  std::string out = "ok " + std::to_string(ok) + " found " + std::to_string(found);
  if (c.over) out += " over";
  else
    for (const Line& l : c.items) out += "\n" + std::string(l.text, l.len);
  return out;
}

// 1 when the names file answered for the index on its own.
int sidecar_answers(Files* f, const char* name, int exact) {
  NamePattern p(name, exact);
  Candidates c;
  int existed = 0;
  int answered = sidecar_narrow(&c, f->cx.index.c_str(), p.get(), &existed) == NAMES_ANSWERED;
  return answered;
}

// The names file of index text `data`, naming the index of status `st`.
std::string image_of(const std::string& data, const struct stat& st) {
  NamesImage b;
  EXPECT_EQ(NAMES_BUILT, names_build_whole(data.data(), data.size(), &b));
  names_image_stamp(&b, st);
  return std::string(b.data.get(), b.len);
}

void write_index(Files* f, const std::string& data) {
  put_file(f->cx.index.c_str(), data);
  EXPECT_TRUE(names_file_write(f->cx.index.c_str(), data.data(), data.size()));
}

// Every name of the table gives through the names file what the whole index gives.
void expect_same_as_whole(Files* f, const std::string& data, const std::string& visits) {
  const char* names[] = {"doc", "DOC", "d", "docs", "o", "x\\doc", "*", "", "\\", "zzz", "c\nd", "mañana",
                         "doc\r", "\\x"};
  write_index(f, data);
  if (visits.empty()) unlink(f->cx.visits.c_str());
  else put_file(f->cx.visits.c_str(), visits);
  std::string names_file = file_bytes(f->names);
  // Words of the path narrow after the names: none, one most lines hold, one few do.
  const char* const word_sets[][1] = {{"home"}, {"a"}};
  const PathWords words[3] = {PathWords(), PathWords(word_sets[0], 1), PathWords(word_sets[1], 1)};
  for (const char* name : names)
    for (int exact = 0; exact < 2; exact++)
      for (size_t limit : {(size_t)0, (size_t)1, (size_t)2})
        for (const PathWords& w : words) {
          const PathWords* pw = w.count() ? &w : NULL;
          put_file(f->names, names_file);
          EXPECT_EQ(1, sidecar_answers(f, name, exact)) << name;
          std::string by_names = gathered(f, name, exact, limit, pw);
          unlink(f->names.c_str());
          EXPECT_EQ(gathered(f, name, exact, limit, pw), by_names)
              << name << " exact " << exact << " limit " << limit << " words " << w.count();
        }
  put_file(f->names, names_file);
}

TEST(LookupSidecar, SameCandidatesAsTheWholeIndex) {
  ScratchDir dir("sidecar");
  Files f(dir.path);
  std::string longest = "\\" + std::string(1996, 'd') + "x", too_long = longest + "o";
  std::string huge = "\\" + std::string(200000, 'd');  // longer than a read chunk
  const std::string indexes[] = {
      "\\home\\doc\\tools\n\\home\\MyDocs\n\\old\\doc\n\\home\\documents\n\\doc\n",
      "\\home\\doc\r\n\\old\\DOC\r\n\\a\\b\\docs\r\n",  // CR LF
      "\\a\\doc\n\\a\\doc\n\\b\\Doc\n\\a\\doc\r\n\\c\\dOc\n",  // duplicates, a case apart
      longest + "\n" + too_long + "\n" + huge + "\n\\y\\doc\n" + longest + "\r\n",
      "\\\n\\a\\\n\\\\\ndoc\n\\a\\do\rc\n\\a\\do" + std::string(1, '\0') + "c\n\\z\\mañana\n\\q\\x\n",
      "\\last\\doc",                     // no line end at the end
      "\\a\\doc\n\\last\\docs\n\x1a",   // a final Ctrl-Z is no part of the text
      "\\a\\doc\n\\last\\docs\x1a",
      "\x1a",
      "",
  };
  for (const std::string& index : indexes) {
    SCOPED_TRACE(index.substr(0, 60));
    expect_same_as_whole(&f, index, "");
    expect_same_as_whole(&f, index, "\\v\\doc\n\\home\\doc\\tools\n\\v\\zzz\n");
  }
}

TEST(LookupSidecar, AnotherIndexOrAnotherStateOfItIsPassedOver) {
  ScratchDir dir("sidecar");
  Files f(dir.path);
  std::string index = "\\a\\doc\n\\b\\docs\n\\c\\other\n";
  write_index(&f, index);
  EXPECT_EQ(1, sidecar_answers(&f, "doc", 0));
  std::string whole = gathered(&f, "doc", 0, 0);
  // The index changed behind its back: written again, or one line more.
  put_file(f.cx.index.c_str(), index);
  EXPECT_EQ(0, sidecar_answers(&f, "doc", 0));
  put_file(f.cx.index.c_str(), index + "\\d\\doc\n");
  EXPECT_EQ(0, sidecar_answers(&f, "doc", 0));
  EXPECT_EQ("ok 1 found 1\n\\a\\doc\n\\d\\doc\n\\b\\docs", gathered(&f, "doc", 0, 0));
  // The names file of another index, moved beside this one.
  Files other(dir.path + "/other");
  mkdir((dir.path + "/other").c_str(), 0700);
  write_index(&other, index);
  write_index(&f, index);
  rename(other.names.c_str(), f.names.c_str());
  EXPECT_EQ(0, sidecar_answers(&f, "doc", 0));
  // Contents of another index under this one's identity (no writer can
  // leave that as it was, but a file copied in may): the lines it points to
  // are read as they are, and one that does not bear its name is found out.
  // A name changed where it points to no line of the pattern stays unseen.
  struct stat st;
  ASSERT_EQ(0, stat(f.cx.index.c_str(), &st));
  for (const char* forged : {"\\x\\doc\n\\b\\docs\n\\c\\other\n", "\\b\\docs\n\\a\\doc\n",
                                    "\\a\\doc\n\\aaa\\doc\n", "\\a\\doc\n\\c\\docs\n\\c\\other\n"}) {
    put_file(f.names, image_of(forged, st));
    EXPECT_EQ(whole, gathered(&f, "doc", 0, 0)) << forged;
  }
}

// Rewritten in place at the same size with its mtime put back, the index
// looks the same but for its ctime, which decides: the names file, which
// knows no ABC, is passed over.
TEST(LookupSidecar, ARewriteWithTheMtimePutBackIsToldByItsCtime) {
  ScratchDir dir("sidecar");
  Files f(dir.path);
  write_index(&f, "\\a\\doc\n\\b\\xyz\n");
  struct stat before;
  ASSERT_EQ(0, stat(f.cx.index.c_str(), &before));
  put_file(f.cx.index.c_str(), "\\a\\doc\n\\b\\abc\n");
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(0, utimensat(AT_FDCWD, f.cx.index.c_str(), times, 0));
  struct stat after;
  ASSERT_EQ(0, stat(f.cx.index.c_str(), &after));
  ASSERT_EQ(before.st_ino, after.st_ino);
  ASSERT_EQ(before.st_size, after.st_size);
  ASSERT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(0, sidecar_answers(&f, "abc", 0));
  EXPECT_EQ("ok 1 found 1\n\\b\\abc", gathered(&f, "abc", 0, 0));
}

// The index's identity one part at a time: a names file made for another
// device, inode, size, mtime or ctime is passed over, whatever else agrees.
TEST(LookupSidecar, EveryPartOfTheIdentityCounts) {
  ScratchDir dir("sidecar");
  Files f(dir.path);
  std::string index = "\\a\\doc\n\\b\\docs\n";
  write_index(&f, index);
  struct stat st;
  ASSERT_EQ(0, stat(f.cx.index.c_str(), &st));
  struct Case {
    const char* what;
    std::function<void(struct stat*)> change;
    int answers;
  } cases[] = {
      {"the index's own", [](struct stat*) {}, 1},
      {"another device", [](struct stat* s) { s->st_dev++; }, 0},
      {"another inode", [](struct stat* s) { s->st_ino++; }, 0},
      {"another size", [](struct stat* s) { s->st_size++; }, 0},
      {"another mtime", [](struct stat* s) { s->st_mtim.tv_sec++; }, 0},
      {"another mtime by a nanosecond", [](struct stat* s) { s->st_mtim.tv_nsec ^= 1; }, 0},
      {"another ctime", [](struct stat* s) { s->st_ctim.tv_sec++; }, 0},
      {"another ctime by a nanosecond", [](struct stat* s) { s->st_ctim.tv_nsec ^= 1; }, 0},
  };
  for (const Case& c : cases) {
    struct stat named = st;
    c.change(&named);
    put_file(f.names, image_of(index, named));
    EXPECT_EQ(c.answers, sidecar_answers(&f, "doc", 0)) << c.what;
  }
}

// A names file made from the index in one state is put in place only
// while the index is still in that state: not when the state it was made
// from differs in any one part from the index's now.
TEST(LookupSidecar, OneMadeFromAnotherStateIsNotStored) {
  ScratchDir dir("sidecar");
  Files f(dir.path);
  const std::string index = "\\a\\doc\n\\b\\xyz\n";
  put_file(f.cx.index, index);
  struct stat st;
  ASSERT_EQ(0, stat(f.cx.index.c_str(), &st));
  struct Case {
    const char* what;
    std::function<void(struct stat*)> change;
    bool stored;
  } cases[] = {
      {"the index's own", [](struct stat*) {}, true},
      {"another device", [](struct stat* s) { s->st_dev++; }, false},
      {"another inode", [](struct stat* s) { s->st_ino++; }, false},
      {"another size", [](struct stat* s) { s->st_size++; }, false},
      {"another mtime", [](struct stat* s) { s->st_mtim.tv_sec++; }, false},
      {"another mtime by a nanosecond", [](struct stat* s) { s->st_mtim.tv_nsec ^= 1; }, false},
      {"another ctime", [](struct stat* s) { s->st_ctim.tv_sec++; }, false},
      {"another ctime by a nanosecond", [](struct stat* s) { s->st_ctim.tv_nsec ^= 1; }, false},
  };
  for (const Case& c : cases) {
    unlink(f.names.c_str());
    struct stat built_from = st;
    c.change(&built_from);
    NamesImage image;
    ASSERT_EQ(NAMES_BUILT, names_build_whole(index.data(), index.size(), &image));
    EXPECT_EQ(c.stored, names_file_store(f.cx.index.c_str(), index.size(), &image, &built_from)) << c.what;
    EXPECT_EQ(c.stored, access(f.names.c_str(), F_OK) == 0) << c.what;
  }
}

TEST(LookupSidecar, ADamagedNamesFileIsNeverBelieved) {
  ScratchDir dir("sidecar");
  Files f(dir.path);
  std::string index = "\\a\\doc\n\\b\\docs\n\\c\\other\n\\d\\doc\n\\e\\Xdoc\r\n";
  write_index(&f, index);
  std::string good = file_bytes(f.names);
  std::string whole = gathered(&f, "doc", 0, 0);
  // Cut anywhere: passed over.
  for (size_t len = 0; len < good.size(); len++) {
    put_file(f.names, good.substr(0, len));
    EXPECT_EQ(0, sidecar_answers(&f, "doc", 0)) << len;
  }
  // Any byte changed: passed over, as some sum no longer holds.
  for (size_t at = 0; at < good.size(); at++)
    for (unsigned char x : {0x01, 0x80}) {
      std::string bad = good;
      bad[at] = (char)(bad[at] ^ x);
      put_file(f.names, bad);
      EXPECT_EQ(0, sidecar_answers(&f, "doc", 0)) << at;
      EXPECT_EQ(whole, gathered(&f, "doc", 0, 0)) << at;
    }
  // Not a file of ours as it stands: a symlink to a good one, a FIFO.
  put_file(dir.path + "/good", good);
  unlink(f.names.c_str());
  ASSERT_EQ(0, symlink((dir.path + "/good").c_str(), f.names.c_str()));
  EXPECT_EQ(0, sidecar_answers(&f, "doc", 0));
  unlink(f.names.c_str());
  ASSERT_EQ(0, mkfifo(f.names.c_str(), 0600));
  EXPECT_EQ(0, sidecar_answers(&f, "doc", 0));
  EXPECT_EQ(whole, gathered(&f, "doc", 0, 0));
  // The next write makes it anew, over whatever is there.
  write_index(&f, index);
  EXPECT_EQ(1, sidecar_answers(&f, "doc", 0));
}

TEST(LookupSidecar, OverTheLimitWithoutReadingTheIndex) {
  ScratchDir dir("sidecar");
  Files f(dir.path);
  std::string index;
  for (int i = 0; i < 50; i++) index += "\\p" + std::to_string(i) + "\\doc\n";
  write_index(&f, index);
  EXPECT_EQ("ok 1 found 1 over", gathered(&f, "doc", 0, 49));
  std::string at_limit = gathered(&f, "doc", 0, 50);
  unlink(f.names.c_str());
  EXPECT_EQ("ok 1 found 1 over", gathered(&f, "doc", 0, 49));
  EXPECT_EQ(at_limit, gathered(&f, "doc", 0, 50));
  // The visits count with the index's lines.
  write_index(&f, index);
  put_file(f.cx.visits.c_str(), "\\v\\doc\n");
  EXPECT_EQ("ok 1 found 1 over", gathered(&f, "doc", 0, 50));
}

// Tables that lie under sums that hold (a forger repairs them): each is
// found out where it is read, the lookup answers as the whole index does,
// and the file is reported unusable, to be made again.
TEST(LookupSidecar, TablesThatLieUnderSumsThatHold) {
  ScratchDir dir("sidecar");
  Files f(dir.path);
  // DOC (name 0) has the lines at 0 and 7, SRC (name 1) the one at 14.
  std::string index = "\\a\\doc\n\\b\\doc\n\\c\\src\n";
  write_index(&f, index);
  std::string good = file_bytes(f.names);
  NamesHeader h;
  memcpy(&h, good.data(), sizeof h);
  ASSERT_EQ(2u, h.name_count);
  NamesLayout l = names_layout(h);
  auto put32 = [](std::string* b, uint64_t at, uint32_t v) { memcpy(&(*b)[at], &v, 4); };
  struct Case {
    const char* what;
    const char* name;
    std::function<void(std::string*)> forge;
  } cases[] = {
      {"one offset twice", "doc", [&](std::string* b) { put32(b, l.offsets_at + 4, 0); }},
      {"offsets falling", "doc", [&](std::string* b) { put32(b, l.offsets_at, 7), put32(b, l.offsets_at + 4, 0); }},
      {"two names claiming one line", "*", [&](std::string* b) { put32(b, l.offsets_at + 8, 7); }},
      {"an offset in the middle of a line", "doc", [&](std::string* b) { put32(b, l.offsets_at + 4, 9); }},
      {"an offset past the text", "doc", [&](std::string* b) { put32(b, l.offsets_at + 4, 400); }},
      {"a line filed under another name", "src", [&](std::string* b) { put32(b, l.offsets_at + 8, 7); }},
      {"firsts out of order", "doc", [&](std::string* b) { put32(b, l.firsts_at + 4, 3); }},
      {"a name's start past the names", "doc", [&](std::string* b) { put32(b, l.starts_at + 4, 900); }},
      {"a bucket past the postings", "doc", [&](std::string* b) {
         for (uint64_t k = 0; k <= (1ull << h.bucket_bits); k++) put32(b, l.buckets_at + 4 * k, 1u << 30);
       }},
      {"a posting past the names", "doc", [&](std::string* b) {
         for (uint64_t k = 0; k < h.posting_bytes; k++) (*b)[l.postings_at + k] = 0x7f;
       }},
  };
  std::string whole;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(f.names.c_str());
    whole = gathered(&f, c.name, 0, 0);
    std::string bad = good;
    c.forge(&bad);
    names_reseal(&bad[0], bad.size());
    put_file(f.names, bad);
    NamePattern p(c.name, 0);
    Candidates cand;
    int existed = 0;
    EXPECT_EQ(NAMES_UNUSABLE, sidecar_narrow(&cand, f.cx.index.c_str(), p.get(), &existed));
    EXPECT_TRUE(cand.items.empty());
    EXPECT_EQ(whole, gathered(&f, c.name, 0, 0));
  }
}

// Sizes a header claims are bounded by the index it names: tables of
// gigabytes beside an index of a few bytes are refused before anything is
// read or allocated, however the file is padded out.
TEST(LookupSidecar, SizesBeyondWhatTheIndexAllowsAreRefused) {
  ScratchDir dir("sidecar");
  Files f(dir.path);
  std::string index = "\\a\\doc\n\\b\\docs\n";
  write_index(&f, index);
  std::string good = file_bytes(f.names);
  uint64_t NamesHeader::*fields[] = {&NamesHeader::name_count, &NamesHeader::names_bytes, &NamesHeader::line_count,
                                     &NamesHeader::short_count, &NamesHeader::posting_bytes,
                                     &NamesHeader::bucket_bits, &NamesHeader::in_order};
  for (auto field : fields) {
    NamesHeader h;
    memcpy(&h, good.data(), sizeof h);
    h.*field = (uint64_t)1 << 32;
    std::string bad = good;
    memcpy(&bad[0], &h, sizeof h);
    put_file(f.names, bad);
    // Padded out sparsely to what the forged count would lay out.
    ASSERT_EQ(0, truncate(f.names.c_str(), (off_t)8 << 32));
    EXPECT_EQ(0, sidecar_answers(&f, "doc", 0));
  }
}

// Kept at every size: an index where nearly every line has a name of its
// own (as in caches and object stores) gets its names file too, and the
// lookup of a name reads the lines of that name alone.
TEST(LookupSidecar, ANamesFileForMoreThanAMillionNames) {
  ScratchDir dir("sidecar");
  Files f(dir.path);
  std::string data;
  for (size_t i = 0; i < 1100000; i++) data += "\\c\\n" + std::to_string(i * 7919 % 1100000) + "x\n";
  write_index(&f, data);
  for (const char* name : {"n777x", "n1099999x", "n4", "n0x", "zz"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(1, sidecar_answers(&f, name, 1));
    std::string by_names = gathered(&f, name, 1, 10000);
    EXPECT_NE(std::string::npos, by_names.find("found 1"));
    std::string file = file_bytes(f.names);
    unlink(f.names.c_str());
    EXPECT_EQ(gathered(&f, name, 1, 10000), by_names);
    put_file(f.names, file);
  }
  EXPECT_EQ(1, sidecar_answers(&f, "n77777", 0));
}

}  // namespace

// Tables that lie in ways no lookup reads past on its own, under sums that
// hold: each table's ends and the entries a lookup leans on are checked
// against each other, so none of them sends a lookup elsewhere.
TEST(LookupSidecar, TablesThatAgreeWithEachOtherOrAreRefused) {
  ScratchDir dir("sidecar");
  Files f(dir.path);
  std::string index = "\\alpha\\foo\n\\c\\ab\n\\beta\\foo\n\\d\\foobar\n\\e\\abc\n\\f\\x\n";
  write_index(&f, index);
  std::string good = file_bytes(f.names);
  NamesHeader h;
  memcpy(&h, good.data(), sizeof h);
  NamesLayout l = names_layout(h);
  auto get32 = [&](uint64_t at) {
    uint32_t v;
    memcpy(&v, &good[at], 4);
    return v;
  };
  auto put32 = [](std::string* b, uint64_t at, uint32_t v) { memcpy(&(*b)[at], &v, 4); };
  // Names by first line: FOO, AB, FOOBAR, ABC, X.
  ASSERT_EQ(5u, h.name_count);
  ASSERT_EQ("FOO\nAB\n", good.substr(l.names_at, 7));
  auto short_at = [&](const char* key) {
    uint32_t k = names_short_key((const unsigned char*)key, strlen(key));
    for (uint64_t i = 0; i < h.short_count; i++)
      if (get32(l.shorts_at + sizeof(NamesShort) * i) == k) return l.shorts_at + sizeof(NamesShort) * i;
    ADD_FAILURE() << key;
    return l.shorts_at;
  };
  struct Case {
    const char* what;
    const char* name;
    int exact;
    std::function<void(std::string*)> forge;
  } cases[] = {
      {"a name's lines made none", "foo", 0, [&](std::string* b) { put32(b, l.firsts_at + 4, get32(l.firsts_at)); }},
      {"a name's lines made none, exact", "foo", 1, [&](std::string* b) { put32(b, l.firsts_at, get32(l.firsts_at + 4)); }},
      {"a short entry without its exact name", "ab", 1,
       [&](std::string* b) { put32(b, short_at("AB") + 8, 0); }},
      {"a short entry without its exact name, any", "ab", 0,
       [&](std::string* b) { put32(b, short_at("AB") + 8, 0); }},
      {"a short entry without lines", "ab", 0, [&](std::string* b) { put32(b, short_at("AB") + 4, 0); }},
      {"a short entry without lines, one byte", "x", 0, [&](std::string* b) { put32(b, short_at("X") + 4, 0); }},
      {"every bucket emptied", "foo", 0, [&](std::string* b) {
         for (uint64_t k = 0; k <= (1ull << h.bucket_bits); k++) put32(b, l.buckets_at + 4 * k, 0);
       }},
      {"a name renamed", "foo", 0, [&](std::string* b) { (*b)[l.names_at + 2] = 'X'; }},
      // FOOBAR read as OOBAR, AB as AB LF F.
      {"a name's start moved into it", "foobar", 1, [&](std::string* b) { put32(b, l.starts_at + 8, 8); }},
      {"the names' count changed alone", "foo", 0, [&](std::string* b) {
         NamesHeader g = h;
         g.name_count = 4;  // laid out as 5 are
         memcpy(&(*b)[0], &g, sizeof g);
       }},
      {"the lines' count changed alone", "foo", 0, [&](std::string* b) {
         NamesHeader g = h;
         g.line_count = 5;
         memcpy(&(*b)[0], &g, sizeof g);
       }},
      {"every table zeroed", "foo", 0, [&](std::string* b) {
         std::fill(b->begin() + sizeof(NamesHeader), b->end(), '\0');
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(f.names.c_str());
    std::string whole = gathered(&f, c.name, c.exact, 0);
    std::string bad = good;
    c.forge(&bad);
    ASSERT_EQ(names_layout(h).file_len, names_layout(*(const NamesHeader*)bad.data()).file_len);
    names_reseal(&bad[0], bad.size());
    put_file(f.names, bad);
    EXPECT_EQ(0, sidecar_answers(&f, c.name, c.exact));
    EXPECT_EQ(whole, gathered(&f, c.name, c.exact, 0));
  }
}
