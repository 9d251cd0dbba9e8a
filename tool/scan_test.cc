/*
 * Checks which lines scan_merge keeps, drops and adds once a walk has ended. Each table row goes
 * through merged(), which builds a ScanMerge for one root, runs the merge and returns the lines as
 * sorted strings to compare. No real directory is read: the walk's finds are passed in as text,
 * and fake_gone answers from the path alone.
 */
#include "tool/scan.h"

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

typedef std::vector<std::string> Strings;

// scan_merge over `index` for a scan of \h\t that found `found`, with
// `before` as the index held when the walk began; the lines left, sorted.
// Gone, as the fixture's file system has it: only what is named "gone".
int fake_gone(const char* path) { return strstr(path, "gone") != NULL; }

Strings merged(const Strings& index, const Strings& before, const std::string& found,
               const Strings& excludes = {}) {
  const char* roots[] = {"\\h\\t"};
  // The byte length of \h\t, with each escaped backslash counted once; it must change with the
  // root above.
  size_t root_lens[] = {4};
  std::vector<Line> held;
  // These lines point into the strings of `before`, and are not sorted here: callers must list
  // them sorted and unique, as ScanMerge requires.
  for (const std::string& s : before) held.push_back(Line{s.data(), s.size()});
  LineList walked;
  EXPECT_EQ(1, line_list_split(&walked, found.data(), found.size()));
  line_list_sort_unique(&walked);
  ScanMerge m = {roots, root_lens, 1, LineSpan(walked.data(), walked.size()), held.data(), held.size(),
                 excludes.data(), excludes.size(), fake_gone};
  LineList lines = {};
  for (const std::string& s : index) EXPECT_EQ(1, line_list_push(&lines, s.data(), s.size()));
  EXPECT_EQ(1, scan_merge(&lines, &m));
  // The sort also drops duplicates, so expected lists must be sorted, and neither the order nor a
  // repeat left by scan_merge shows in a result.
  line_list_sort_unique(&lines);
  Strings out;
  for (size_t i = 0; i < lines.size(); i++) out.push_back(std::string(lines[i].text, lines[i].len));
  return out;
}

TEST(ScanMerge, ReplacesWhatTheIndexHeldBelowTheRootAndKeepsTheRest) {
  struct Case {
    const char* what;
    Strings index, before;
    Strings want;
  } cases[] = {
      {"a line below the root held before the walk, gone, goes", {"\\h\\t\\gone"}, {"\\h\\t\\gone"},
       {"\\h\\t", "\\h\\t\\a"}},
      {"one the walk did not reach (hidden, another mount) stays", {"\\h\\t\\.cache"}, {"\\h\\t\\.cache"},
       {"\\h\\t", "\\h\\t\\.cache", "\\h\\t\\a"}},
      {"one found again is there once", {"\\h\\t\\a"}, {"\\h\\t\\a"}, {"\\h\\t", "\\h\\t\\a"}},
      {"the root's own line held before goes", {"\\h\\t"}, {"\\h\\t"}, {"\\h\\t", "\\h\\t\\a"}},
      {"a line below the root added during the walk stays", {"\\h\\t\\made"}, {},
       {"\\h\\t", "\\h\\t\\a", "\\h\\t\\made"}},
      {"a line outside the root stays", {"\\h\\other"}, {"\\h\\other"},
       {"\\h\\other", "\\h\\t", "\\h\\t\\a"}},
      {"a line only starting with the root's bytes stays", {"\\h\\tx"}, {"\\h\\tx"},
       {"\\h\\t", "\\h\\t\\a", "\\h\\tx"}},
  };
  // Every row has the walk find the root and \h\t\a. So \h\t\.cache, held before but not found,
  // stays because fake_gone returns 0 for it, while \h\t\gone goes.
  for (const Case& c : cases) EXPECT_EQ(c.want, merged(c.index, c.before, "\\h\\t\n\\h\\t\\a\n")) << c.what;
}

TEST(ScanMerge, WhatTheExcludePatternsMatchLeaves) {
  // Nothing here is named "gone", and the same list serves as index and `before`, so only a
  // pattern can remove a line.
  const Strings held = {"\\h\\other\\node_modules", "\\h\\t\\a", "\\h\\t\\a\\node_modules\\x",
                        "\\h\\t\\b\\tmp", "\\h\\t\\c"};
  struct Case {
    const char* what;
    Strings excludes;
    Strings want;
  } cases[] = {
      {"a name, at any depth and all below", {"node_modules"},
       {"\\h\\other\\node_modules", "\\h\\t", "\\h\\t\\a", "\\h\\t\\b\\tmp", "\\h\\t\\c"}},
      {"a path", {"/h/t/*/tmp"},
       {"\\h\\other\\node_modules", "\\h\\t", "\\h\\t\\a", "\\h\\t\\a\\node_modules\\x", "\\h\\t\\c"}},
      {"none", {}, {"\\h\\other\\node_modules", "\\h\\t", "\\h\\t\\a", "\\h\\t\\a\\node_modules\\x",
                    "\\h\\t\\b\\tmp", "\\h\\t\\c"}},
  };
  // With node_modules, \h\t\a\node_modules\x goes, but \h\other\node_modules matches too and
  // stays, being outside the root.
  for (const Case& c : cases) EXPECT_EQ(c.want, merged(held, held, "\\h\\t\n\\h\\t\\a\n", c.excludes)) << c.what;
}

}  // namespace
