#include "screen/frame.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/cell_text.h"

namespace {

int fake_move(char* out, int x, int y) { return snprintf(out, CAP_MAX, "<%d,%d>", x, y); }

// Each byte is its own glyph and the capability strings stay empty, so the output holds nothing
// but text and cursor addresses.
TermCaps plain_caps() {
  TermCaps caps = {};
  caps.move = fake_move;
  for (int b = 0; b < 256; b++) caps.glyph[b] = Glyph{{(char)b, 0, 0, 0}, 1, 0};
  return caps;
}

std::string sent(OutBuf* out) {
  std::string s(out->data, out->len);
  out->len = 0;
  return s;
}

// A wide character goes out once, as its bytes, and moves the cursor by
// two; what replaces it is sent where it stood.
TEST(Frame, WideTextCells) {
  TermCaps caps = plain_caps();
  FrameState st;
  OutBuf out = {};
  ASSERT_EQ(1, frame_state_init(&st, 4, 1));
  frame_clear(&out, &caps, &st);
  // With no clear string frame_clear leaves the state invalid and the cursor unknown, so the first
  // draw sends every cell after an explicit <0,0>.
  sent(&out);
  unsigned day = cell_text_of("\xe6\x97\xa5", 3, 1), book = cell_text_of("\xe6\x9c\xac", 3, 1);
  ScreenCell tail = {' ', DEFAULT_ATTR, CELL_TEXT_TAIL};
  std::vector<ScreenCell> cells = {{'a', DEFAULT_ATTR, 0}, {'?', DEFAULT_ATTR, day}, tail, {'b', DEFAULT_ATTR, 0}};
  frame_draw(&out, &caps, &st, cells.data(), 4, 1);
  EXPECT_EQ("<0,0>a\xe6\x97\xa5" "b<0,0>", sent(&out));
  cells[1].text = book;
  frame_draw(&out, &caps, &st, cells.data(), 4, 1);
  EXPECT_EQ("a\xe6\x9c\xac<0,0>", sent(&out));  // the short gap sent again
  cells[1] = {'x', DEFAULT_ATTR, 0};
  cells[2] = {'y', DEFAULT_ATTR, 0};
  frame_draw(&out, &caps, &st, cells.data(), 4, 1);
  EXPECT_EQ("axy<0,0>", sent(&out));
  // Nothing changed and the cursor is already parked, so not even an address goes out.
  frame_draw(&out, &caps, &st, cells.data(), 4, 1);
  EXPECT_EQ("", sent(&out));
  out_release(&out);
  frame_state_release(&st);
  cell_text_reset();
}

// A screen that may be the user's own: taken for blank without a clear,
// only the cells drawn are sent, and the erase puts blanks over exactly
// those (the row spans they take), as far as the terminal shows them.
TEST(Frame, DrawnCellsOnAScreenTakenForBlank) {
  TermCaps caps = plain_caps();
  snprintf(caps.sgr0, CAP_MAX, "<0>");
  FrameState st;
  OutBuf out = {};
  ASSERT_EQ(1, frame_state_init(&st, 6, 3));
  EXPECT_EQ(0, frame_erase(&out, &caps, &st, 6, 3, 1000));  // nothing known yet
  EXPECT_EQ("", sent(&out));
  frame_assume_blank(&out, &caps, &st);
  EXPECT_EQ("<0>", sent(&out));
  std::vector<ScreenCell> cells(18, ScreenCell{' ', DEFAULT_ATTR, 0});
  cells[1 * 6 + 1] = {'a', DEFAULT_ATTR, 0};
  cells[1 * 6 + 4] = {'b', DEFAULT_ATTR, 0};
  cells[2 * 6 + 5] = {' ', 0x1E, 0};  // a blank of another colour is drawn too
  frame_draw(&out, &caps, &st, cells.data(), 6, 3);
  EXPECT_EQ("<1,1>a<4,1>b<5,2> <0,0>", sent(&out));  // the gap between a and b is not sent
  ASSERT_EQ(1, frame_erase(&out, &caps, &st, 6, 3, 1000));
  EXPECT_EQ("<0><1,1>    <5,2> ", sent(&out));
  ASSERT_EQ(1, frame_erase(&out, &caps, &st, 4, 2, 1000));  // a smaller terminal
  EXPECT_EQ("<0><1,1> ", sent(&out));
  EXPECT_EQ(0, frame_erase(&out, &caps, &st, 6, 3, 12));  // past the limit: nothing
  EXPECT_EQ("", sent(&out));
  out_release(&out);
  frame_state_release(&st);
}

// Blanking the whole screen goes line by line, never by a clear of the
// screen: each line cleared to its end, or without that capability written
// over with blanks (but for a bottom-right cell that would scroll). What
// is shown is blank after it, and a blank drawn next is not sent.
TEST(Frame, WipeLineByLine) {
  TermCaps caps = plain_caps();
  snprintf(caps.sgr0, CAP_MAX, "<0>");
  snprintf(caps.clear, CAP_MAX, "<CLEAR>");
  FrameState st;
  OutBuf out = {};
  ASSERT_EQ(1, frame_state_init(&st, 3, 2));
  snprintf(caps.el, CAP_MAX, "<EL>");
  ASSERT_EQ(1, frame_wipe(&out, &caps, &st, 3, 2, 1000));
  EXPECT_EQ("<0><0,0><EL><0,1><EL>", sent(&out));
  std::vector<ScreenCell> cells(6, ScreenCell{' ', DEFAULT_ATTR, 0});
  cells[4] = {'x', DEFAULT_ATTR, 0};
  frame_draw(&out, &caps, &st, cells.data(), 3, 2);
  EXPECT_EQ("<1,1>x<0,0>", sent(&out));
  caps.el[0] = '\0';
  caps.last_cell_scrolls = 1;
  ASSERT_EQ(1, frame_wipe(&out, &caps, NULL, 3, 2, 1000));
  EXPECT_EQ("<0><0,0>   <0,1>  ", sent(&out));
  EXPECT_EQ(0, frame_wipe(&out, &caps, &st, 3, 2, 8));  // past the limit: nothing
  EXPECT_EQ("", sent(&out));
  out_release(&out);
  frame_state_release(&st);
}

}  // namespace
