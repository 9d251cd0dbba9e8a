/*
 * Tests for the store of directory uses, from its text parsers up to its behaviour when processes
 * are forked and killed. Table-driven cases check how ranks, ranked lines and store lines are
 * read, and how a table is aged once its ranks add up to too much. The fixture gives its tests a
 * scratch directory and a store path in it, and add_one changes the file there through
 * use_store_change. What the file then holds is checked by reading it raw with slurp and, where
 * ranks matter, turning it into a table with parsed.
 */
#include "index/use_store.h"

#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sys/lock_file.h"
#include "tests/scratch_dir.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Assigns instead of adding, so a line stored twice would show only its last rank, not a sum.
UseTable parsed(const std::string& text) {
  UseTable t;
  use_store_each(text.data(), text.size(), [&t](std::string_view line, DirUse use) { t[std::string(line)] = use; });
  return t;
}

TEST(UseStore, RanksReadAsTheyAreWritten) {
  struct Case {
    const char* text;
    // Bytes taken from the start, 0 when no rank is there. A dot counts only with a digit after
    // it: "12. /x" takes 2 bytes and leaves the dot.
    size_t used;
    double rank;
  } cases[] = {
      {"8 /x", 1, 8},        {"12.5 /x", 4, 12.5}, {"0.25", 4, 0.25}, {"12. /x", 2, 12},
      {"007", 3, 7},         {".5", 0, 0},         {"-1", 0, 0},      {"", 0, 0},
      {"3.1415926", 9, 3.1415926},
  };
  for (const Case& c : cases) {
    double rank = -1;
    EXPECT_EQ(c.used, use_rank_parse(c.text, strlen(c.text), &rank)) << c.text;
    if (c.used) {
      EXPECT_DOUBLE_EQ(c.rank, rank) << c.text;
    }
  }
  struct Shown {
    double rank;
    const char* text;
  } shown[] = {{1, "1"}, {12.5, "12.5"}, {0.3333333, "0.333"}, {9000, "9000"}, {2.0004, "2"}, {1.05, "1.05"}};
  // At most three decimals, without trailing zeros: 2.0004 rounds to 2.000 and shows as "2".
  for (const Shown& s : shown) EXPECT_EQ(s.text, use_rank_text(s.rank)) << s.rank;
}

TEST(UseStore, RankedLinesAsZoxidePrintsThem) {
  struct Case {
    const char* text;
    // Otherwise the offset of the path, past leading blanks, rank and separator: three blanks, "8"
    // and a blank give 5.
    size_t at;  // 0: a path alone
    double rank;
  } cases[] = {
      {"   8 /home/u/x", 5, 8},   {"12.5 /home/u/x", 5, 12.5}, {"12.5\t/x", 5, 12.5},
      {"8 relative", 0, 0},      {"/home/u/8 x", 0, 0},       {"8/x", 0, 0},
      {"8 ", 0, 0},              {"  /x", 0, 0},              {"1e3 /x", 0, 0},
  };
  for (const Case& c : cases) {
    double rank = -1;
    EXPECT_EQ(c.at, ranked_line_split(c.text, strlen(c.text), &rank)) << c.text;
    if (c.at) {
      EXPECT_DOUBLE_EQ(c.rank, rank) << c.text;
    }
  }
}

// A line cut short, a hand edit or a line of another form is skipped; the
// well-formed lines around it are read.
TEST(UseStore, SkipsLinesThatAreNotUses) {
  UseTable t = parsed(
      "3 1700000000 \\home\\a\n"
      "garbage\n"
      "3 \\home\\b\n"
      "x 1700000000 \\home\\c\n"
      "2.5 1700000001 relative\n"
      "1 1700000002 \\home\\with blank\n"
      "4 1700000003 \\home\\last");
  // Checked before the lookups below, since looking up a missing key with [] would add it.
  ASSERT_EQ(3u, t.size());
  EXPECT_DOUBLE_EQ(3, t["\\home\\a"].rank);
  EXPECT_EQ(1700000000, t["\\home\\a"].last);
  EXPECT_EQ(1700000002, t["\\home\\with blank"].last);
  EXPECT_DOUBLE_EQ(4, t["\\home\\last"].rank);
}

TEST(UseStore, AgesOnceTheRanksPassTenThousand) {
  struct Case {
    const char* what;
    std::vector<double> ranks;
    // Each rank is scaled by 9000 / sum, and the 1 is the floor after scaling: with a sum of
    // 10000.6, 1.1 becomes about 0.99 and goes, while 1.2 of 10001.2 becomes about 1.08 and stays.
    std::vector<double> aged;  // -1: dropped
  } cases[] = {
      {"at the limit nothing changes", {5000, 5000}, {5000, 5000}},
      {"over it they add up to 9000", {10000, 1000}, {10000 * 9000.0 / 11000, 1000 * 9000.0 / 11000}},
      {"a rank falling under 1 goes", {10000, 1}, {10000 * 9000.0 / 10001, -1}},
      {"none left under 1", {9999, 1.1, 0.5}, {9999 * 9000.0 / 10000.6, -1, -1}},
      {"one just over 1 stays", {9998, 1.2, 2}, {9998 * 9000.0 / 10001.2, 1.2 * 9000.0 / 10001.2, 2 * 9000.0 / 10001.2}},
  };
  for (const Case& c : cases) {
    UseTable t;
    for (size_t i = 0; i < c.ranks.size(); i++) t["\\d" + std::to_string(i)] = DirUse{c.ranks[i], 1};
    use_table_age(&t);
    double sum = 0;
    for (size_t i = 0; i < c.aged.size(); i++) {
      auto it = t.find("\\d" + std::to_string(i));
      if (c.aged[i] < 0) {
        EXPECT_EQ(t.end(), it) << c.what << ": " << i;
        continue;
      }
      ASSERT_NE(t.end(), it) << c.what << ": " << i;
      EXPECT_NEAR(c.aged[i], it->second.rank, 1e-9) << c.what;
      EXPECT_EQ(1, it->second.last) << c.what;
      sum += it->second.rank;
    }
    EXPECT_LE(sum, kUseRankMost) << c.what;
  }
}

class UseStoreFile : public ::testing::Test {
 protected:
  std::string dir, store;
  void SetUp() override {
    dir = scratch_dir_make("uses");
    ASSERT_NE("", dir);
    store = dir + "/index.uses";
  }
  void TearDown() override { scratch_dir_remove(dir); }

  bool add_one(const std::string& line, long long when) {
    SysError err = {0, NULL};
    return use_store_change(store.c_str(), [&](UseTable& t) {
      DirUse& u = t[line];
      u.rank += 1;
      // A visit reported late must not move the time back.
      u.last = std::max(u.last, when);
      return true;
    }, &err);
  }
};

// Written in byte order of the lines, read back as written; a change that
// says no writes nothing.
TEST_F(UseStoreFile, WritesWhatItReadsBack) {
  // The second use of \b carries the older time 15, so its rank becomes 2 while its time stays 20.
  ASSERT_TRUE(add_one("\\b", 20));
  ASSERT_TRUE(add_one("\\a", 10));
  ASSERT_TRUE(add_one("\\b", 15));
  EXPECT_EQ("1 10 \\a\n2 20 \\b\n", slurp(store));
  SysError err = {0, NULL};
  ASSERT_TRUE(use_store_change(store.c_str(), [](UseTable& t) {
    t.clear();
    return false;
  }, &err));
  EXPECT_EQ("1 10 \\a\n2 20 \\b\n", slurp(store));
  Bytes b;
  ASSERT_TRUE(use_store_read(store.c_str(), &b, &err));
  EXPECT_EQ(slurp(store), std::string(b.view()));
  // A store that does not exist reads as empty, and the bytes left in b by the read before must
  // go.
  ASSERT_TRUE(use_store_read((dir + "/none").c_str(), &b, &err));
  EXPECT_EQ(0u, b.size());
}

// A FIFO or another file type in the store's place is refused, without a wait.
TEST_F(UseStoreFile, RefusesWhatIsNotAFileOfOurs) {
  ASSERT_EQ(0, mkfifo(store.c_str(), 0600));
  SysError err = {0, NULL};
  Bytes b;
  EXPECT_FALSE(use_store_read(store.c_str(), &b, &err));
  EXPECT_FALSE(add_one("\\a", 1));
}

// Writers at once lose nothing: each use counts.
TEST_F(UseStoreFile, ConcurrentWritersLoseNoUse) {
  enum { WRITERS = 12, EACH = 15 };
  std::vector<pid_t> kids;
  for (int w = 0; w < WRITERS; w++) {
    pid_t pid = fork();
    if (pid == 0) {
      // With EACH at 15, i runs from 0 to 14: 8 even and 7 odd uses per writer, so 96 and 84 over
      // 12 writers. The latest time is 100 + 11.
      for (int i = 0; i < EACH; i++)
        if (!add_one(i % 2 ? "\\odd" : "\\even", 100 + w)) _exit(1);
      // Leaves without returning into the test, whose TearDown would remove the directory the
      // other writers still use.
      _exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t p : kids) {
    int ws = 0;
    waitpid(p, &ws, 0);
    EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0);
  }
  UseTable t = parsed(slurp(store));
  EXPECT_DOUBLE_EQ(WRITERS * ((EACH + 1) / 2), t["\\even"].rank);
  EXPECT_DOUBLE_EQ(WRITERS * (EACH / 2), t["\\odd"].rank);
  EXPECT_EQ(100 + WRITERS - 1, t["\\even"].last);
}

// A writer killed at any moment leaves the store whole: every change it
// reported is there, and at most the one it was making besides.
TEST_F(UseStoreFile, AWriterKilledLeavesTheStoreWhole) {
  // The rank the store holds as a round begins, carried over because the rounds share one file.
  long before = 0;
  for (int round = 0; round < 6; round++) {
    int p[2];
    ASSERT_EQ(0, pipe(p));
    pid_t pid = fork();
    if (pid == 0) {
      close(p[0]);
      // The byte goes out only after the change has returned, so the pipe never counts more than
      // was stored.
      for (;;)
        if (add_one("\\k", 1)) (void)!write(p[1], "x", 1);
    }
    // With the parent's write end closed, the read loop below meets end of file once the writer is
    // dead.
    close(p[1]);
    // Some changes, then the kill lands wherever the writer is.
    usleep(2000 + 3000 * round);
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
    long reported = 0;
    char buf[4096];
    for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;) reported += n;
    close(p[0]);
    UseTable t = parsed(slurp(store));
    double rank = t.count("\\k") ? t["\\k"].rank : 0;
    EXPECT_GE(rank, before + reported) << "round " << round;
    // The one extra is a change stored just before the kill, its byte not yet sent: from 40 with
    // 12 reported, the rank may be 52 or 53.
    EXPECT_LE(rank, before + reported + 1) << "round " << round;
    before = (long)rank;
    // The lock the killed writer held went with it.
    ASSERT_TRUE(add_one("\\k", 1));
    before++;
  }
}

}  // namespace
