/*
 * Checks how exclusion patterns match a directory's name or path, and how they are read from a
 * file. The matching test needs no files: it passes arrays of patterns straight to
 * exclude_matches. The loading tests write a temporary file, load it into an ExcludeList and
 * compare the patterns in order, then remove the file; one of them uses a missing file and a
 * directory instead.
 */
#include "walk/exclude.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scratch_dir.h"

namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  const char* path;
  int expected;
};

TEST(ExcludeMatches, NameAndPathGlobs) {
  const MatchCase cases[] = {
      {"node_modules", "node_modules", "/home/u/p/node_modules", 1},
      {"node_modules", "node_modules2", "/home/u/p/node_modules2", 0},
      {"node_*", "node_modules", "/home/u/p/node_modules", 1},
      {"*.cache", "pip.cache", "/home/u/pip.cache", 1},
      // A name pattern never looks at the parents.
      {"p", "x", "/home/u/p/x", 0},
      {"/home/*/tmp", "tmp", "/home/u/tmp", 1},
      // A path pattern's * stays inside one component.
      {"/home/*/tmp", "tmp", "/home/u/v/tmp", 0},
      {"/home/u/tmp", "tmp", "/home/u/tmp", 1},
      // The whole path must match, not a part of it.
      {"/home/u", "tmp", "/home/u/tmp", 0},
      {"/srv/[ab]*", "beta", "/srv/beta", 1},
      {"/srv/[ab]*", "gamma", "/srv/gamma", 0},
  };
  for (const MatchCase& c : cases) {
    const std::string patterns[] = {c.pattern};
    EXPECT_EQ(c.expected, exclude_matches(patterns, 1, c.name, c.path)) << c.pattern << " on " << c.path;
  }
  const std::string several[] = {"build", "/opt/*", "dist"};
  EXPECT_EQ(1, exclude_matches(several, 3, "dist", "/home/u/dist"));
  EXPECT_EQ(1, exclude_matches(several, 3, "x", "/opt/x"));
  EXPECT_EQ(0, exclude_matches(several, 3, "src", "/home/u/src"));
  EXPECT_EQ(0, exclude_matches(several, 0, "build", "/build"));
}

// Returns the path of a new file holding these bytes; the caller unlinks it. The checks are
// EXPECT, as gtest's ASSERT macros work only in functions returning void.
std::string write_temp(const std::string& bytes) {
  // An array, not a pointer to a literal: mkstemp writes the chosen name over the X's.
  char name[] = "/tmp/vorlix-exclude-XXXXXX";
  int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ((ssize_t)bytes.size(), write(fd, bytes.data(), bytes.size()));
  close(fd);
  return name;
}

TEST(ExcludeLoad, CommentsBlankLinesAndWhitespace) {
  std::string path = write_temp(
      "# caches\n"
      "node_modules\n"
      "\n"
      "   \t\n"
      "  target  \n"
      "\t# indented comment\n"
      "/home/*/tmp\r\n"
      "build/\n"
      "a#b\n"
      "last-without-newline");
  ExcludeList list = {};
  EXPECT_EQ(1, exclude_load(&list, path.c_str(), NULL));
  // Ten lines give six patterns: two comments, an empty line and one of blanks add none. The CR
  // after tmp is trimmed as a blank, build loses its slash, and a#b stays whole because # starts a
  // comment only as the first character that is not blank.
  std::vector<std::string> expected = {"node_modules", "target", "/home/*/tmp",
                                       "build",        "a#b",    "last-without-newline"};
  EXPECT_EQ(expected, list.patterns);
  // Patterns added on the command line come after the file's.
  exclude_add(&list, "dist");
  EXPECT_EQ("dist", list.patterns.back());
  unlink(path.c_str());
}

TEST(ExcludeLoad, MissingFileAddsNoneButUnreadableFails) {
  ExcludeList list = {};
  // A missing file counts as success, so having no exclude file is not an error.
  EXPECT_EQ(1, exclude_load(&list, "/nonexistent-vorlix-dir/exclude", NULL));
  EXPECT_EQ(0, (int)list.patterns.size());
  ScratchDir dir("exclude-dir");
  ASSERT_NE("", dir.path);
  // A directory where the file should be cannot be read as one.
  EXPECT_EQ(0, exclude_load(&list, dir.path.c_str(), NULL));
  EXPECT_EQ(0, (int)list.patterns.size());
}

TEST(ExcludeLoad, ManyPatternsGrowTheList) {
  std::string text;
  for (int i = 0; i < 100; i++) text += "p" + std::to_string(i) + "\n";
  std::string path = write_temp(text);
  ExcludeList list = {};
  EXPECT_EQ(1, exclude_load(&list, path.c_str(), NULL));
  // ASSERT, not EXPECT: the next line indexes entry 99, which must exist.
  ASSERT_EQ(100, (int)list.patterns.size());
  EXPECT_EQ("p99", list.patterns[99]);
  unlink(path.c_str());
}

}  // namespace
