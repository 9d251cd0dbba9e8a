#include "match/text/short_lines.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

LineRun plain_short_lines(const std::string& buf, size_t longest) {
  LineRun run = {0, 0};
  for (size_t lf; (lf = buf.find('\n', run.end)) != std::string::npos && lf - run.end <= longest;) {
    run.lines++;
    run.end = lf + 1;
  }
  return run;
}

// Lines of every length around the limit and the counting windows, runs
// of empty lines, a last line without its end: the count of the plain
// procedure.
TEST(ShortLines, AsCountedOneByOne) {
  std::mt19937 rng(5);
  const size_t lengths[] = {0, 1, 70, 511, 512, 513, 1023, 1024, 1997, 1998, 1999, 2000, 5000};
  for (int round = 0; round < 400; round++) {
    std::string buf;
    int count = 1 + (int)(rng() % 12);
    for (int i = 0; i < count; i++) {
      size_t len = rng() % 3 ? rng() % 90 : lengths[rng() % (sizeof lengths / sizeof *lengths)];
      buf.append(len, "ab\r\\"[rng() % 4]);
      if (i + 1 < count || rng() % 2) buf += '\n';
    }
    for (size_t longest : {(size_t)1998, (size_t)SHORT_LINES_LONGEST_MIN}) {
      LineRun want = plain_short_lines(buf, longest);
      LineRun got = short_lines(buf.data(), buf.size(), longest);
      ASSERT_EQ(want.lines, got.lines) << "round " << round << " longest " << longest;
      ASSERT_EQ(want.end, got.end) << "round " << round << " longest " << longest;
    }
  }
}

}  // namespace
