/*
 * Checks the chooser's plain face at three levels: the state and key functions without a screen,
 * the drawing through the cells of a headless screen, and whole runs fed with key codes. The key
 * tests start from chooser_init_state and compare highlight, top row and sideways shift. The
 * drawing tests put the headless screen in place, then call wm_init, chooser_setup and
 * chooser_redraw in that order, and read cells back. The run tests also compare the screen before
 * and after and count the codes read.
 */
#include "chooser/chooser.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chooser/draw.h"
#include "chooser/navigation.h"
#include "chooser/state.h"
#include "screen/grid.h"
#include "screen/headless.h"
#include "screen/pc_keys.h"
#include "screen/layer.h"
#include "screen/video.h"

namespace {

// Scan codes, the second half of a key that arrives as 0 and then a scan code. The key functions
// take them bare, while a run needs the 0 in front.
enum { UP = SCAN_UP, DOWN = SCAN_DOWN, PGUP = SCAN_PGUP, PGDN = SCAN_PGDN, HOME = SCAN_HOME,
       END = SCAN_END, LEFT = SCAN_LEFT, RIGHT = SCAN_RIGHT, CTRL_END = SCAN_CTRL_END,
       CTRL_PGDN = SCAN_CTRL_PGDN, CTRL_HOME = SCAN_CTRL_HOME, CTRL_PGUP = SCAN_CTRL_PGUP };

// `matches` matching entries, then one that does not match.
struct Fixture {
  // The entries point into the strings of `paths`, and `list` points into `entries`, so the
  // fixture has to outlive any state set up from it and must not be copied.
  std::vector<std::string> paths;
  std::vector<Candidate> entries;
  CandidateList list;
  explicit Fixture(int matches, std::vector<std::string> given = {}) {
    paths = given;
    // Numbering goes on from the number of given paths: three matches with one given path yield
    // that path, then C:\DIR001 and C:\DIR002.
    for (int i = (int)given.size(); i < matches; i++) {
      char p[32];
      snprintf(p, sizeof p, "C:\\DIR%03d", i);
      paths.push_back(p);
    }
    // The list ends with an entry outside the matches, so a count taken from the list's full
    // length would be one too high.
    paths.push_back("C:\\ZZZ");
    // Pointers are taken only once `paths` is complete, because a growing vector moves its strings
    // and a short string may hold its bytes inside itself.
    for (size_t i = 0; i < paths.size(); i++)
      entries.push_back({(char*)paths[i].c_str(), (int)i < matches ? 1 : NO_MATCH});
    list = {entries.data(), (int)entries.size()};
  }
};

// The highlighted entry, the entry on the first window row, and the sideways shift of the
// highlighted path.
struct View {
  int sel, top, hoff;
};

// Offers each scan code to the vertical keys first and to the sideways keys only when those
// decline, the order key_loop uses. Nothing is drawn.
View apply(ChooserState* st, const CandidateList* list, const std::vector<int>& scans) {
  for (int scan : scans)
    if (!chooser_vertical_key(st, scan)) chooser_sideways_key(st, list, scan);
  return View{st->sel, st->top, st->hoff};
}

// The parentheses matter: braces would build a vector of the two values n and scan.
std::vector<int> repeat(int scan, int n) { return std::vector<int>(n, scan); }

std::vector<int> join(std::vector<std::vector<int>> parts) {
  std::vector<int> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// On 80x25 the window leaves 74 cells between its sides and at most 19 rows. A row is one marker
// cell, 72 cells of path and a last marker cell drawn separately, hence the 72 in the format for
// both padding and cutting. The redraw flag starts at 1 so that the list is drawn before the first
// key is read. Five matches shrink the page to 5.
TEST(ChooserState, SetUp) {
  Fixture f(30);
  ChooserState st;
  chooser_init_state(&st, &f.list, 80, 25);
  EXPECT_EQ(30, st.count);
  EXPECT_EQ(19, st.page);
  EXPECT_EQ(74, st.inner);
  EXPECT_STREQ("%c%-72.72s", st.row_format);
  EXPECT_EQ(199u, strlen(st.blank));
  EXPECT_EQ(1, st.redraw);
  Fixture few(5);
  chooser_init_state(&st, &few.list, 80, 25);
  EXPECT_EQ(5, st.page);
}

// Pins down how highlight and top row move together. With 30 matches and 19 rows, Down moves the
// highlight to window row 16 and then scrolls, until top reaches 30 - 19 = 11; the last two
// entries are reached by the highlight alone. Up mirrors this at window row 2. Page keys may leave
// top beyond 11, as PgDn does with 19, and the rows past the list are then blank.
TEST(ChooserKeys, VerticalScenarios) {
  struct Case {
    const char* what;
    int matches;
    // Bare scan codes, without the leading 0 that a run would read.
    std::vector<int> keys;
    View want;
  } cases[] = {
      {"16 Downs stay on screen", 30, repeat(DOWN, 16), {16, 0, 0}},
      {"17th Down scrolls", 30, repeat(DOWN, 17), {17, 1, 0}},
      {"scroll stops at 27/11", 30, repeat(DOWN, 27), {27, 11, 0}},
      {"last two by the highlight", 30, repeat(DOWN, 29), {29, 11, 0}},
      {"Down on the last does nothing", 30, repeat(DOWN, 35), {29, 11, 0}},
      {"Ups to window row 2", 30, join({repeat(DOWN, 29), repeat(UP, 16)}), {13, 11, 0}},
      {"Ups scroll to 2/0", 30, join({repeat(DOWN, 29), repeat(UP, 27)}), {2, 0, 0}},
      {"Ups reach 0", 30, join({repeat(DOWN, 29), repeat(UP, 29)}), {0, 0, 0}},
      {"Up on 0 does nothing", 30, repeat(UP, 3), {0, 0, 0}},
      {"PgDn", 30, {PGDN}, {19, 19, 0}},
      {"PgDn twice", 30, {PGDN, PGDN}, {29, 19, 0}},
      {"PgDn twice, PgUp", 30, {PGDN, PGDN, PGUP}, {10, 0, 0}},
      {"Ctrl+End", 30, {CTRL_END}, {29, 11, 0}},
      {"Ctrl+PgDn", 30, {CTRL_PGDN}, {29, 11, 0}},
      {"Ctrl+Home", 30, {CTRL_END, CTRL_HOME}, {0, 0, 0}},
      {"Ctrl+PgUp", 30, {CTRL_END, CTRL_PGUP}, {0, 0, 0}},
      {"PgUp at the top", 30, {PGUP}, {0, 0, 0}},
      {"40: PgDn", 40, {PGDN}, {19, 19, 0}},
      {"40: PgDn twice, top pulled back", 40, {PGDN, PGDN}, {38, 36, 0}},
      {"40: PgDn thrice", 40, {PGDN, PGDN, PGDN}, {39, 36, 0}},
      {"40: then PgUp", 40, {PGDN, PGDN, PGDN, PGUP}, {20, 17, 0}},
      {"45: PgDn", 45, {PGDN}, {19, 19, 0}},
      {"45: PgDn twice", 45, {PGDN, PGDN}, {38, 38, 0}},
      {"45: PgDn thrice", 45, {PGDN, PGDN, PGDN}, {44, 38, 0}},
      {"22: PgDn and 18 Ups keep the highlight in view", 22, join({{PGDN}, repeat(UP, 18)}),
       {1, 1, 0}},
      {"22: PgDn and 17 Ups", 22, join({{PGDN}, repeat(UP, 17)}), {2, 2, 0}},
      {"5: four Downs", 5, repeat(DOWN, 4), {4, 0, 0}},
      {"5: a fifth does nothing", 5, repeat(DOWN, 5), {4, 0, 0}},
      {"5: Ctrl+End", 5, {CTRL_END}, {4, 0, 0}},
      {"5: PgDn", 5, {PGDN}, {4, 0, 0}},
      {"3: PgDn", 3, {PGDN}, {2, 0, 0}},
      {"2: PgDn shows both rows", 2, {PGDN}, {1, 0, 0}},
      {"2: Down, Up", 2, {DOWN, UP}, {0, 0, 0}},
  };
  // Every case gets its own list and state, so no position carries over, and `what` names the case
  // in a failure.
  for (const Case& c : cases) {
    Fixture f(c.matches);
    ChooserState st;
    chooser_init_state(&st, &f.list, 80, 25);
    View v = apply(&st, &f.list, c.keys);
    EXPECT_EQ(c.want.sel, v.sel) << c.what;
    EXPECT_EQ(c.want.top, v.top) << c.what;
    EXPECT_EQ(c.want.hoff, v.hoff) << c.what;
  }
}

// The shift stops where the path's last byte reaches the right edge: 100 bytes in 72 cells give
// 28, 73 bytes give 1, and 72 bytes fit whole and do not move. Moving to another entry sets the
// shift back to 0.
TEST(ChooserKeys, Sideways) {
  std::string p100(100, 'a'), p72(72, 'b'), p73(73, 'c');
  struct Case {
    const char* what;
    std::string path;
    std::vector<int> keys;
    int hoff;
  } cases[] = {
      {"End", p100, {END}, 28},
      {"End, Right does nothing", p100, {END, RIGHT}, 28},
      {"End, Left", p100, {END, LEFT}, 27},
      {"End, Home", p100, {END, HOME}, 0},
      {"28 Rights", p100, repeat(RIGHT, 28), 28},
      {"30 Rights", p100, repeat(RIGHT, 30), 28},
      {"Left at 0", p100, {LEFT}, 0},
      {"72 bytes: Right", p72, {RIGHT}, 0},
      {"72 bytes: End", p72, {END}, 0},
      {"73 bytes: Right", p73, {RIGHT}, 1},
      {"73 bytes: two Rights", p73, {RIGHT, RIGHT}, 1},
      {"a vertical key resets", p100, {END, DOWN}, 0},
      {"a failing vertical key keeps it", p100, {END, UP}, 28},
  };
  for (const Case& c : cases) {
    // The path under test is entry 0, highlighted from the start; two short entries follow so that
    // Down has somewhere to go.
    Fixture f(3, {c.path});
    ChooserState st;
    chooser_init_state(&st, &f.list, 80, 25);
    EXPECT_EQ(c.hoff, apply(&st, &f.list, c.keys).hoff) << c.what;
  }
}

// The return value decides whether key_loop redraws. Home answers 1 even with the shift at 0,
// while Left at 0 and Right at the limit answer 0, as do keys that belong to neither function.
TEST(ChooserKeys, SidewaysReportsWhetherItActed) {
  Fixture f(3, {std::string(73, 'x')});
  ChooserState st;
  chooser_init_state(&st, &f.list, 80, 25);
  EXPECT_EQ(0, chooser_sideways_key(&st, &f.list, LEFT));
  EXPECT_EQ(1, chooser_sideways_key(&st, &f.list, HOME));  // acts even at 0
  EXPECT_EQ(1, chooser_sideways_key(&st, &f.list, RIGHT));
  EXPECT_EQ(0, chooser_sideways_key(&st, &f.list, RIGHT));
  EXPECT_EQ(0, chooser_sideways_key(&st, &f.list, SCAN_F1));
  EXPECT_EQ(0, chooser_vertical_key(&st, SCAN_DEL));
}

// Reads screen cells as text and as attributes.
std::string glyphs(int x0, int x1, int y) {
  // Both end columns are included, and each cell gives one byte, so expected strings hold frame
  // and marker glyphs as single bytes.
  std::string s;
  for (int x = x0; x <= x1; x++) s += (char)screen_cell(x, y)->ch;
  return s;
}

int attr(int x, int y) { return screen_cell(x, y)->attr; }

// Gives each test a headless screen of its own size and its own key codes in place of the
// terminal.
class ChooserScreen : public ::testing::Test {
 protected:
  // Leaves the window layer while the headless screen is still in place, then hands the screen
  // back to the terminal for the tests that follow.
  void TearDown() override {
    wm_exit();
    screen_use_terminal();
  }
  // Returns void because gtest allows its ASSERT macros only in functions that return nothing.
  void start(int cols, int rows, const std::vector<int>& keys = {}) {
    keys_ = keys;
    screen_use_headless(cols, rows, keys_.data(), (int)keys_.size(), NULL);
    ASSERT_EQ(1, wm_init(2));
  }
  // A fresh screen with the chooser for `f` set up on it and drawn once.
  void show(int cols, int rows, Fixture& f, ChooserState* st) {
    start(cols, rows);
    ASSERT_EQ(1, chooser_setup(st, &f.list, cols, rows));
    chooser_redraw(st, &f.list);
  }
  // Held by the fixture so that the pointer given to the headless screen stays valid after a
  // temporary argument of start is gone.
  std::vector<int> keys_;
};

// The frame spans columns 2 to 77 and rows 2 to 22, with 19 list rows between. The title's 12
// characters and two tees take 14 cells, centred from column (80 - 14) / 2 = 33. The indicator
// starts at column 74 - 3 = 71 and takes 6 cells.
TEST_F(ChooserScreen, FrameTitleAndIndicatorOn80x25) {
  Fixture f(30);
  ChooserState st;
  show(80, 25, f, &st);
  EXPECT_EQ(0xDA, screen_cell(2, 2)->ch);
  EXPECT_EQ(std::string(30, '\xc4'), glyphs(3, 32, 2));
  EXPECT_EQ("\xb4Vorlix v2.31\xc3", glyphs(33, 46, 2));
  EXPECT_EQ(std::string(24, '\xc4'), glyphs(47, 70, 2));
  EXPECT_EQ("\xb4  1%\xc3", glyphs(71, 76, 2));
  EXPECT_EQ(0xBF, screen_cell(77, 2)->ch);
  EXPECT_EQ(0x1B, attr(34, 2));
  EXPECT_EQ(0x1F, attr(33, 2));
  EXPECT_EQ(0x1F, attr(72, 2));
  for (int y = 3; y <= 21; y++) {
    EXPECT_EQ(0xB3, screen_cell(2, y)->ch);
    EXPECT_EQ(0xB3, screen_cell(77, y)->ch);
  }
  EXPECT_EQ("\xc0" + std::string(74, '\xc4') + "\xd9", glyphs(2, 77, 22));
  EXPECT_EQ(" C:\\DIR000" + std::string(64, ' '), glyphs(3, 76, 3));
  EXPECT_EQ(0x3E, attr(3, 3));
  EXPECT_EQ(0x3E, attr(76, 3));
  EXPECT_EQ(0x1E, attr(3, 4));
  EXPECT_EQ(0x07, attr(2, 23));  // below the window: untouched
  EXPECT_EQ(0x07, attr(1, 3));
}

// With an odd width the spare cell falls to the right of the title: (81 - 14) / 2 still gives 33,
// while the indicator and the right side move one column over.
TEST_F(ChooserScreen, TitleOn81Columns) {
  Fixture f(2);
  ChooserState st;
  show(81, 25, f, &st);
  EXPECT_EQ(0xB4, screen_cell(33, 2)->ch);
  EXPECT_EQ(0xC3, screen_cell(46, 2)->ch);
  EXPECT_EQ(std::string(30, '\xc4'), glyphs(3, 32, 2));
  EXPECT_EQ(std::string(25, '\xc4'), glyphs(47, 71, 2));  // 31 cells, the last 6 the indicator
  EXPECT_EQ("\xb4  1%\xc3", glyphs(72, 77, 2));
  EXPECT_EQ(0xD9, screen_cell(78, 5)->ch);  // two rows: bottom line on row 5
}

// The value is 100 * sel / count in whole numbers, plus 1. Entry 98 of 99 gives 98 + 1 = 99, so a
// short list ends below 100%, while 150 entries reach 99 + 1 = 100 on the last one.
TEST_F(ChooserScreen, IndicatorValues) {
  struct Case {
    int count, sel;
    const char* text;
  } cases[] = {{2, 1, " 51%"}, {19, 18, " 95%"}, {99, 98, " 99%"}, {100, 99, "100%"},
               {150, 149, "100%"}, {150, 148, " 99%"}};
  for (const Case& c : cases) {
    start(80, 25);
    Fixture f(c.count);
    ChooserState st;
    ASSERT_EQ(1, chooser_setup(&st, &f.list, 80, 25));
    // The position is set directly, without keys, so that only the drawing is tested.
    st.sel = c.sel;
    st.top = c.sel;
    chooser_redraw(&st, &f.list);
    EXPECT_EQ(std::string("\xb4") + c.text + "\xc3", glyphs(71, 76, 2)) << c.count;
    // Closes the window layer before the next case starts it anew. TearDown calls wm_exit once
    // more after the last case, so a repeated call has to be allowed.
    wm_exit();
  }
}

// Only the highlighted row is shifted. The right marker appears when more than 72 bytes remain
// from the shift on: 100 - 3 = 97 shows it, 100 - 28 = 72 does not.
TEST_F(ChooserScreen, MarkersAndHighlight) {
  start(80, 25);
  std::string p72(72, 'a'), p73 = "b" + std::string(72, 'c'), p100 = std::string(3, 'x') + std::string(97, 'y');
  Fixture f(4, {p100, p72, p73});
  ChooserState st;
  ASSERT_EQ(1, chooser_setup(&st, &f.list, 80, 25));
  st.hoff = 3;
  chooser_redraw(&st, &f.list);
  EXPECT_EQ(0x1B, screen_cell(3, 3)->ch);           // scrolled: left marker
  EXPECT_EQ(std::string(72, 'y'), glyphs(4, 75, 3));  // from the fourth byte
  EXPECT_EQ(0x1A, screen_cell(76, 3)->ch);          // 97 bytes remain
  EXPECT_EQ(0x3E, attr(76, 3));
  EXPECT_EQ(' ' + p72 + ' ', glyphs(3, 76, 4));     // exactly the width: whole
  EXPECT_EQ(' ' + p73.substr(0, 72) + '\x1a', glyphs(3, 76, 5));
  EXPECT_EQ(0x1E, attr(76, 5));
  st.hoff = 28;
  chooser_redraw(&st, &f.list);
  EXPECT_EQ(' ', screen_cell(76, 3)->ch);  // the end of the path is shown
}

// Each window row shows entry top + row, and an index outside 0 to count - 1 draws blank. Top 19
// puts entry 29 on screen row 13 and leaves 14 to 21 empty; top -2 leaves two empty rows above
// entry 0.
TEST_F(ChooserScreen, RowsOutsideTheListAreBlank) {
  start(80, 25);
  Fixture f(30);
  ChooserState st;
  ASSERT_EQ(1, chooser_setup(&st, &f.list, 80, 25));
  st.top = 19;
  st.sel = 19;
  chooser_redraw(&st, &f.list);
  EXPECT_EQ(" C:\\DIR029", glyphs(3, 12, 13));
  for (int y = 14; y <= 21; y++) {
    EXPECT_EQ(std::string(74, ' '), glyphs(3, 76, y)) << y;
    EXPECT_EQ(0x1E, attr(3, y));
  }
  st.top = -2;
  st.sel = 0;
  chooser_redraw(&st, &f.list);
  EXPECT_EQ(std::string(74, ' '), glyphs(3, 76, 3));
  EXPECT_EQ(" C:\\DIR000", glyphs(3, 12, 5));
}

// Tab, control and high bytes each take exactly one cell, so a path's width equals its byte count
// in this face.
TEST_F(ChooserScreen, PathBytesShownAsGlyphs) {
  Fixture f(2, {"C:\\a\tb\x01\xe1\x7f"});
  ChooserState st;
  show(80, 25, f, &st);
  EXPECT_EQ(" C:\\a\tb\x01\xe1\x7f ", glyphs(3, 13, 3));
}

// Copies the cells row by row, for the 80x25 screen that the run test uses.
std::vector<ScreenCell> snapshot() {
  std::vector<ScreenCell> cells;
  for (int y = 0; y < 25; y++)
    for (int x = 0; x < 80; x++) cells.push_back(*screen_cell(x, y));
  return cells;
}

// Compares glyph and attribute of each cell.
bool same(const std::vector<ScreenCell>& a, const std::vector<ScreenCell>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
  return true;
}

// A code of 0 makes the next code a scan code, so 0 followed by PC_ENTER must not end the run. The
// count of keys read shows that the loop stopped on the last code given, neither earlier nor
// waiting for more.
TEST_F(ChooserScreen, RunPicksOrCancelsAndRestoresTheScreen) {
  Fixture f(30);
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::string result;
  } cases[] = {
      {"Enter", {PC_ENTER}, "C:\\DIR000"},
      {"Down, Enter", {0, DOWN, PC_ENTER}, "C:\\DIR001"},
      {"Space", {0, PGDN, PC_SPACE}, "C:\\DIR019"},
      {"Esc", {0, DOWN, PC_ESC}, ""},
      {"0 then 13 is a scan code", {0, PC_ENTER, 0, DOWN, PC_ENTER}, "C:\\DIR001"},
      {"unlisted keys are ignored", {'a', 9, 8, -1, PC_CTRL_C, 0, SCAN_F1, 0, SCAN_DEL, PC_ENTER}, "C:\\DIR000"},
      {"sideways then pick", {0, END, 0, LEFT, PC_ENTER}, "C:\\DIR000"},
  };
  for (const Case& c : cases) {
    start(80, 25, c.keys);
    // Something on the screen for the window to cover.
    v_gotoxy(0, 2);
    v_attrib(0x4F);
    v_printf("%s", std::string(80, '#').c_str());
    std::vector<ScreenCell> before = snapshot();
    // Filled beforehand to prove that a run ended with Esc empties the result.
    char result[LINE_BUF_SIZE] = "junk";
    EXPECT_EQ(1, chooser_run(&f.list, 80, 25, result)) << c.what;
    EXPECT_EQ(c.result, result) << c.what;
    EXPECT_TRUE(same(before, snapshot())) << c.what;
    EXPECT_EQ((int)c.keys.size(), headless_keys_read()) << c.what;
    EXPECT_EQ(0, headless_terminal_held()) << c.what;
    wm_exit();
  }
}

// The size limits are checked before a window is tried: 32768 columns are one too many, and 2001 x
// 2000 is 4,002,000 cells. An 80x25 screen passes them, so the reason comes from the window layer
// instead.
TEST_F(ChooserScreen, NoWindowSaysWhy) {
  Fixture f(3);
  struct Case {
    int cols, rows;
    const char* failure;
    std::string says;
  } cases[] = {
      {8, 25, NULL, "the screen needs at least 9 columns and 7 rows"},
      {80, 6, NULL, "the screen needs at least 9 columns and 7 rows"},
      {80, 25, "TERM is not set", "TERM is not set"},
      {32768, 25, NULL,
       "the screen is too large (over 32767 columns or rows, or over 4 million cells)"},
      {2001, 2000, NULL,
       "the screen is too large (over 32767 columns or rows, or over 4 million cells)"},
  };
  // The engine's own face names the engine; vorlix's names vorlix.
  struct Face {
    // Both faces share one signature, so one loop checks that they differ only in the name
    // printed.
    int (*run)(const CandidateList*, int, int, char*);
    std::string name;
  } faces[] = {{chooser_run, "vorlixcmp"}, {chooser_run_native, "vorlix"}};
  for (const Face& face : faces) {
    for (const Case& c : cases) {
      screen_use_headless(c.cols, c.rows, NULL, 0, c.failure);
      // Called directly instead of through start, which would insist on success; these cases
      // include a screen that fails.
      wm_init(2);
      char result[LINE_BUF_SIZE] = "junk";
      testing::internal::CaptureStdout();
      EXPECT_EQ(0, face.run(&f.list, c.cols, c.rows, result));
      EXPECT_EQ(face.name + ": cannot show the list of matches: " + c.says + ".\n",
                testing::internal::GetCapturedStdout());
      EXPECT_STREQ("", result);
      wm_exit();
    }
  }
}

// At 9x7 the window has 3 cells between its sides, one of them for text, and a single list row.
// End shifts the path by 6 - 1 = 5, yet Enter still returns it whole.
TEST_F(ChooserScreen, SmallestScreen) {
  start(9, 7, {0, DOWN, 0, END, PC_ENTER});
  Fixture f(2, {"C:\\ABC", "D:\\XYZ"});
  char result[LINE_BUF_SIZE];
  EXPECT_EQ(1, chooser_run(&f.list, 9, 7, result));
  EXPECT_STREQ("D:\\XYZ", result);
}

}  // namespace
