#include "screen/cursor_report.h"

#include <string>

#include <gtest/gtest.h>

namespace {

CursorReport find(const std::string& bytes) {
  return cursor_report_find((const unsigned char*)bytes.data(), (int)bytes.size());
}

// The answer is found among typed keys, whole or not at all: a key the
// user typed around it is never taken for part of it.
TEST(CursorReport, FoundAmongKeys) {
  struct Case {
    const char* what;
    std::string bytes;
    int found, at, len, col, row;
  } cases[] = {
      {"alone", "\x1b[5;10R", 1, 0, 7, 9, 4},
      {"after keys, before more", "a\r\x1b[B\x1b[24;80Rq", 1, 5, 8, 79, 23},
      {"the first of two", "\x1b[1;1R\x1b[2;2R", 1, 0, 6, 0, 0},
      // xterm's Shift+F3 looks the same; while an answer is due it is one.
      {"row 1, column 2", "\x1b[1;2R", 1, 0, 6, 1, 0},
      {"after a lone Esc", "\x1b\x1b[3;4R", 1, 1, 6, 3, 2},
      {"not yet complete", "\x1b[5;10", 0, 0, 0, 0, 0},
      {"no column", "\x1b[5;R", 0, 0, 0, 0, 0},
      {"row 0", "\x1b[0;1R", 0, 0, 0, 0, 0},
      {"no row", "\x1b[;1R", 0, 0, 0, 0, 0},
      {"a number too long", "\x1b[123456;1R", 0, 0, 0, 0, 0},
      {"another sequence", "\x1b[6~\x1b[1;5A", 0, 0, 0, 0, 0},
      {"nothing", "", 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CursorReport r = find(c.bytes);
    EXPECT_EQ(c.found, r.found) << c.what;
    if (!c.found || !r.found) continue;
    EXPECT_EQ(c.at, r.at) << c.what;
    EXPECT_EQ(c.len, r.len) << c.what;
    EXPECT_EQ(c.col, r.col) << c.what;
    EXPECT_EQ(c.row, r.row) << c.what;
  }
}

}  // namespace
