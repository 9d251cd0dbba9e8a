#include "tool/complete.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

void collect(void* ctx, const char* s, size_t n) {
  ((std::vector<std::string>*)ctx)->push_back(std::string(s, n));
}

// Distinct last components, in the order the engine ranks their paths.
TEST(Complete, DistinctComponentsBestFirst) {
  std::string index =
      "\\z\\mydoc\n\\a\\doc\n\\b\\docs\n\\b\\doc\n\\c\\Doc\n\\docs\\x\n\\c\\adoc\\d\n\\e\\adoc\n";
  EntryPattern p;
  ASSERT_EQ(1, entry_pattern_make(&p, "doc", 0));
  Candidates c;
  candidates_init(&c, 0);
  ASSERT_EQ(1, narrow_buffer(&c, index.data(), index.size(), &p));
  candidates_rank(&c);
  std::vector<std::string> got;
  complete_components(&c, collect, &got);
  // doc and Doc score 0 (equal names; \\a\\doc is the first path), docs 1,
  // adoc 2, mydoc 3.
  EXPECT_EQ((std::vector<std::string>{"doc", "Doc", "docs", "adoc", "mydoc"}), got);
  candidates_free(&c);
  entry_pattern_free(&p);
}

// A completion is put on the command line: a name with a control byte
// (an escape sequence, a bell, DEL) is no offer; bytes above 0x7f are.
TEST(Complete, NamesWithControlBytesAreNoOffers) {
  std::string index =
      "\\a\\doc\x1b]0;t\x07\n\\a\\doc\x01\n\\a\\doc\tx\n\\a\\doc\x7f\n\\a\\doc\xff\xfe\n\\a\\doc\n";
  EntryPattern p;
  ASSERT_EQ(1, entry_pattern_make(&p, "doc", 0));
  Candidates c;
  candidates_init(&c, 0);
  ASSERT_EQ(1, narrow_buffer(&c, index.data(), index.size(), &p));
  candidates_rank(&c);
  std::vector<std::string> got;
  complete_components(&c, collect, &got);
  EXPECT_EQ((std::vector<std::string>{"doc", "doc\xff\xfe"}), got);
  candidates_free(&c);
  entry_pattern_free(&p);
}

}  // namespace
