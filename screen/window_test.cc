/*
 * Draws on a headless screen of 40 by 12 cells and checks the result by reading the grid's glyphs
 * and attributes back. The fixture selects that screen before wm_init, asks for two window slots,
 * and afterwards leaves the layer before going back to the terminal. The tests of size limits and
 * of when the grid comes into being do without the fixture and run that sequence themselves where
 * they need it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/grid.h"
#include "screen/headless.h"
#include "screen/layer.h"
#include "screen/window.h"
#include "screen/video.h"

namespace {

// The cell pointer is used unchecked, so a grid must exist and the columns must lie on the screen.
std::string row_text(int x0, int x1, int y) {
  std::string s;
  for (int x = x0; x <= x1; x++) s += (char)screen_cell(x, y)->ch;
  return s;
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_use_headless(40, 12, NULL, 0, NULL);
    ASSERT_EQ(1, wm_init(2));
  }
  void TearDown() override {
    wm_exit();
    screen_use_terminal();
  }
};

TEST_F(Window, CreateDrawsNothingUntilOpened) {
  WmWindow* w = wm_create(3, 3, 7, 4, 1, 0x1F, 0x1E);
  ASSERT_NE(nullptr, w);
  EXPECT_EQ(' ', screen_cell(2, 2)->ch);
  EXPECT_EQ(0x07, screen_cell(3, 3)->attr);
  wm_open(w);
  // Text columns 3 to 7 and rows 3 to 4 put the frame on columns 2 and 8 and rows 2 and 5.
  EXPECT_EQ("\xda\xc4\xc4\xc4\xc4\xc4\xbf", row_text(2, 8, 2));
  EXPECT_EQ("\xb3     \xb3", row_text(2, 8, 3));
  EXPECT_EQ("\xc0\xc4\xc4\xc4\xc4\xc4\xd9", row_text(2, 8, 5));
  EXPECT_EQ(0x1F, screen_cell(2, 3)->attr);
  EXPECT_EQ(0x1E, screen_cell(3, 3)->attr);
}

TEST_F(Window, PrintfWrapsAndScrolls) {
  WmWindow* w = wm_create(1, 1, 5, 2, 1, 0x1F, 0x1E);
  wm_open(w);
  wm_printf(w, "%s", "abcdefgh");
  EXPECT_EQ("abcde", row_text(1, 5, 1));
  EXPECT_EQ("fgh  ", row_text(1, 5, 2));
  // Here ij completes the second row, k scrolls once, and p scrolls again after klmno has filled
  // the row.
  wm_printf(w, "ijklmnop");
  EXPECT_EQ("klmno", row_text(1, 5, 1));
  EXPECT_EQ("p    ", row_text(1, 5, 2));
  EXPECT_EQ(0x1E, screen_cell(5, 2)->attr);
  // Bytes are glyphs: no control character acts, a tab stays one cell.
  wm_gotoxy(w, 0, 0);
  // The zero byte sits in the middle of the output, so printing must go by the formatter's count
  // and not stop there; the expected string is given its length for the same reason.
  wm_printf(w, "\t\n\r%c\x1b", 0);
  EXPECT_EQ(std::string("\t\n\r\0\x1b", 5), row_text(1, 5, 1));
}

TEST_F(Window, PositionsOutsideTheTextAreaAreIgnored) {
  WmWindow* w = wm_create(1, 1, 4, 2, 1, 0x1F, 0x1E);
  wm_open(w);
  wm_gotoxy(w, 2, 1);
  // Column 4 is one past the last, so the whole call is ignored although row 0 is valid, and the
  // position stays at (2, 1).
  wm_gotoxy(w, 4, 0);
  wm_gotoxy(w, -1, 0);
  wm_putc_at(w, 4, 0, 'X');
  wm_putc_at(w, 0, 2, 'X');
  wm_putc_at(w, 0, 0, 'Y');  // does not move the output position
  wm_printf(w, "Z");
  EXPECT_EQ("Y   ", row_text(1, 4, 1));
  EXPECT_EQ("  Z ", row_text(1, 4, 2));
  EXPECT_EQ(0xB3, screen_cell(5, 1)->ch);
}

TEST_F(Window, AttributeAppliesToLaterOutputOnly) {
  WmWindow* w = wm_create(1, 1, 4, 1, 1, 0x1F, 0x1E);
  wm_open(w);
  wm_printf(w, "a");
  wm_attrib(w, 0x3E);
  wm_printf(w, "b");
  EXPECT_EQ(0x1E, screen_cell(1, 1)->attr);
  EXPECT_EQ(0x3E, screen_cell(2, 1)->attr);
}

TEST_F(Window, ScreenOutputLeavesTheWindowAloneAndCloseRestores) {
  v_gotoxy(0, 0);
  v_attrib(0x4F);
  // 160 bytes fill rows 0 to 3, so everything under the window's rectangle holds # in 0x4F.
  v_printf("%s", std::string(40 * 4, '#').c_str());
  WmWindow* w = wm_create(2, 1, 6, 1, 1, 0x1F, 0x1E);
  wm_open(w);
  v_gotoxy(3, 0);
  v_attrib(0x1F);
  v_printf("%s", "**");
  EXPECT_EQ("\xda\xc4**\xc4\xc4\xbf", row_text(1, 7, 0));
  wm_close(w);
  EXPECT_EQ(std::string(40, '#'), row_text(0, 39, 0));
  EXPECT_EQ(0x4F, screen_cell(3, 0)->attr);
  // The asterisks went to the screen only, so reopening shows the window's own unbroken top line.
  wm_open(w);
  EXPECT_EQ("\xda\xc4\xc4\xc4\xc4\xc4\xbf", row_text(1, 7, 0));
  // Screen positions off the screen are ignored.
  v_gotoxy(3, 0);
  v_gotoxy(40, 0);
  v_gotoxy(0, -1);
  v_printf("!");
  EXPECT_EQ('!', screen_cell(3, 0)->ch);
}

TEST_F(Window, TitlePlacement) {
  struct Case {
    int x1;  // right column of the text area; the window spans columns 2..x1+1
    std::string top;
  } cases[] = {
      {21, "\xda\xc4\xc4\xb4Vorlix v2.31\xc3\xc4\xc4\xc4\xbf"},  // odd spare cell goes right
      {20, "\xda\xc4\xc4\xb4Vorlix v2.31\xc3\xc4\xc4\xbf"},
      {16, "\xda\xb4Vorlix v2.31\xc3\xbf"},
      {15, "\xdaVorlix v2.31\xc4\xbf"},  // too narrow for tees
      {13, "\xdaVorlix v2.3\xbf"},       // cut to the width
      {4, "\xdaVo\xbf"},
  };
  for (const Case& c : cases) {
    WmWindow* w = wm_create(3, 3, c.x1, 4, 1, 0x1F, 0x1E);
    ASSERT_NE(nullptr, w);
    wm_border(w, 1, 0x1F, "Vorlix v2.31", 1, 0x1B);
    wm_open(w);
    EXPECT_EQ(c.top, row_text(2, c.x1 + 1, 2)) << c.x1;
    wm_close(w);
    // Closing keeps the window's slot, so the layer is restarted before the two slots run out.
    wm_exit();
    screen_use_headless(40, 12, NULL, 0, NULL);
    wm_init(2);
  }
}

TEST_F(Window, CreateRefusals) {
  EXPECT_EQ(nullptr, wm_create(5, 5, 4, 6, 1, 0x1F, 0x1E));
  EXPECT_EQ(nullptr, wm_create(5, 5, 6, 4, 1, 0x1F, 0x1E));
  // Creating takes a slot even when the window is never opened; the two refusals above took none.
  EXPECT_NE(nullptr, wm_create(1, 1, 2, 2, 1, 0x1F, 0x1E));
  EXPECT_NE(nullptr, wm_create(1, 1, 2, 2, 1, 0x1F, 0x1E));
  EXPECT_EQ(nullptr, wm_create(1, 1, 2, 2, 1, 0x1F, 0x1E));  // two slots only
  EXPECT_STREQ("no window slot is free", wm_failure_reason());
}

TEST_F(Window, WindowPartlyOffTheScreen) {
  WmWindow* w = wm_create(35, 10, 60, 20, 1, 0x1F, 0x1E);
  ASSERT_NE(nullptr, w);
  wm_open(w);
  wm_gotoxy(w, 0, 0);
  wm_printf(w, "%s", std::string(500, 'q').c_str());
  // Row 11 is the window's second text row. 500 bytes overfill the 26 by 11 text area, so
  // scrolling also runs through cells off the screen.
  EXPECT_EQ("\xb3qqqq", row_text(34, 38, 11));
  wm_close(w);
  EXPECT_EQ("     ", row_text(34, 38, 11));
}

// The accepted sizes reach 32767 on a side and 4,000,000 cells in all; 2000 by 2001 makes
// 4,002,000 and is refused.
TEST(WindowLayer, ScreenSizeLimits) {
  struct Case {
    int cols, rows, fits;
  } cases[] = {
      {80, 25, 1},        {32767, 122, 1},    {122, 32767, 1}, {2000, 2000, 1},
      {32768, 1, 0},      {1, 32768, 0},      {2000, 2001, 0}, {65535, 65535, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fits, v_size_fits(c.cols, c.rows)) << c.cols << "x" << c.rows;
}

// No grid until something is drawn, so a huge screen costs nothing unless a
// window is asked for, and then it is refused.
TEST(WindowLayer, GridOnlyWhenDrawn) {
  screen_use_headless(65535, 65535, NULL, 0, NULL);
  ASSERT_EQ(1, wm_init(2));
  EXPECT_EQ(nullptr, screen_cell(0, 0));
  EXPECT_EQ(nullptr, wm_create(3, 3, 10, 10, 1, 0x1F, 0x1E));
  EXPECT_STREQ("the screen is too large", wm_failure_reason());
  v_gotoxy(0, 0);
  v_printf("x");
  EXPECT_EQ(nullptr, screen_cell(0, 0));
  wm_exit();
  screen_use_headless(40, 12, NULL, 0, NULL);
  ASSERT_EQ(1, wm_init(2));
  // wm_init makes no grid; the first v_printf does.
  EXPECT_EQ(nullptr, screen_cell(0, 0));
  v_printf("x");
  ASSERT_NE(nullptr, screen_cell(0, 0));
  EXPECT_EQ('x', screen_cell(0, 0)->ch);
  wm_exit();
  screen_use_terminal();
}

TEST(WindowLayer, SizeWithoutTerminalIs80x25) {
  int cols = 0, rows = 0;
  v_dimen(&cols, &rows);  // before wm_init
  EXPECT_EQ(80, cols);
  EXPECT_EQ(25, rows);
}

}  // namespace
