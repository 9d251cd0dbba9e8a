#include "walk/paged_lines.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Only the pages wholly inside the range read back as zero, and the next
// release starts where this one stopped: a page shared with a line still
// to be read (or with another reader's range) is kept.
TEST(PagedLines, ReleaseGivesBackOnlyWholePagesInsideTheRange) {
  const size_t page = (size_t)sysconf(_SC_PAGESIZE) / sizeof(LineRef);
  struct Case {
    const char* what;
    size_t from, to;  // in lines
    size_t stop;      // where the release says it stopped
    size_t zero_from, zero_to;
  } cases[] = {
      {"the first page exactly", 0, page, page, 0, page},
      {"no whole page: both ends inside a page", 1, 2 * page - 1, 1, 0, 0},
      {"the whole page between two partial ones", 10, 2 * page + 5, 2 * page, page, 2 * page},
      {"an empty range", page, page, page, 0, 0},
  };
  for (const Case& c : cases) {
    PagedLines lines(4 * page);
    for (size_t i = 0; i < lines.size(); i++) lines[i] = i + 1;
    const LineRef* stop = PagedLines::release(lines.data() + c.from, lines.data() + c.to);
    EXPECT_EQ(c.stop, (size_t)(stop - lines.data())) << c.what;
    for (size_t i = 0; i < lines.size(); i++) {
      bool zero = i >= c.zero_from && i < c.zero_to;
      ASSERT_EQ(zero ? 0 : i + 1, lines[i]) << c.what << ", line " << i;
    }
  }
}

TEST(PagedLines, TruncateKeepsTheFirstAndAMoveLeavesNone) {
  PagedLines lines(100);
  for (size_t i = 0; i < 100; i++) lines[i] = i;
  lines.truncate(40);
  PagedLines moved(std::move(lines));
  EXPECT_EQ(40u, moved.size());
  EXPECT_EQ(39u, moved[39]);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(PagedLines().empty());
}

}  // namespace
