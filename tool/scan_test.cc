#include "tool/scan.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

namespace {

std::string merged(const std::string& index, const char* root, const std::string& found,
                   const LineList* before = NULL) {
  LineList lines = {NULL, 0, 0};
  EXPECT_EQ(1, line_list_split(&lines, index.data(), index.size()));
  const char* roots[] = {root};
  size_t lens[] = {strlen(root)};
  ScanMerge m = {roots, lens, 1, found.data(), found.size(), before};
  EXPECT_EQ(1, scan_merge(&lines, &m));
  line_list_sort_unique(&lines);
  size_t n = 0;
  char* out = line_list_join(&lines, &n);
  std::string s(out, n);
  free(out);
  line_list_free(&lines);
  return s;
}

// Entries at or below the scanned directory are replaced, compared by
// component; every other entry stays.
TEST(Scan, ReplacesOnlyWhatLiesBelowTheScannedDirectory) {
  std::string index = "\\a\n\\a\\old\n\\ab\\kept\n\\b\\kept\n";
  EXPECT_EQ("\\a\n\\a\\new\n\\ab\\kept\n\\b\\kept\n", merged(index, "\\a", "\\a\\new\n\\a\n"));
  EXPECT_EQ("\\x\n", merged(index, "\\", "\\x\n"));
  EXPECT_EQ("\\a\n\\a\\old\n\\ab\\kept\n\\b\\kept\n\\c\n", merged(index, "\\c", "\\c\n"));
}

// A line that came into the index while the walk ran (an md) is no line
// the scan replaces.
TEST(Scan, KeepsWhatCameInDuringTheWalk) {
  std::string at_start = "\\a\n\\a\\old\n";
  LineList before = {NULL, 0, 0};
  ASSERT_EQ(1, line_list_split(&before, at_start.data(), at_start.size()));
  EXPECT_EQ("\\a\n\\a\\made\n\\b\n", merged("\\a\n\\a\\old\n\\a\\made\n\\b\n", "\\a", "\\a\n", &before));
  line_list_free(&before);
}

}  // namespace
