/*
 * Checks how text_layout places bytes and UTF-8 text in a row of cells, and how widths and
 * character edges are measured. Rows are compared as strings: layout fills the cells and shown
 * folds them back into the bytes a terminal would display. The fixture sets a UTF-8 locale for
 * each test, because character widths come from the locale's wcwidth, and afterwards empties the
 * store of combined characters that the cells refer to.
 */
#include "screen/text_layout.h"

#include <locale.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/cell_text.h"

namespace {

// The fields are utf8, then slashes. kUtf8 has both on, so its expected rows show a backslash as a
// slash.
const TextStyle kBytes = {0, 0}, kBytesSlashes = {0, 1}, kUtf8 = {1, 1};

class TextLayout : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(nullptr, setlocale(LC_CTYPE, "C.UTF-8")); }
  void TearDown() override {
    setlocale(LC_CTYPE, "C");
    cell_text_reset();
  }
};

// The cells as a terminal shows them: text cells as their UTF-8, glyph
// cells as their byte, the right half of a wide character as nothing.
std::string shown(const std::vector<ScreenCell>& cells) {
  std::string s;
  for (const ScreenCell& c : cells) {
    // Tested before the text is looked up: the left half has already given the whole character, so
    // the tail must add nothing.
    if (c.text == CELL_TEXT_TAIL) continue;
    if (!c.text) {
      s += (char)c.ch;
      continue;
    }
    char bytes[CELL_TEXT_BYTES_MAX];
    s.append(bytes, cell_text_bytes(c.text, bytes));
  }
  return s;
}

std::string layout(const std::string& text, TextStyle style, int skip, int width) {
  // The '#' and the attribute 0 are markers: a cell that text_layout left unwritten would fail the
  // attribute check below.
  std::vector<ScreenCell> cells((size_t)width, ScreenCell{'#', 0, 0});
  text_layout(text.data(), text.size(), style, skip, width, 0x1E, cells.data());
  for (const ScreenCell& c : cells) EXPECT_EQ(0x1E, c.attr);
  return shown(cells);
}

const std::string kCafe = "C:\\caf\xc3\xa9";         // é as one character
const std::string kWide = "a\xe6\x97\xa5\xe6\x9c\xac";  // a, then two wide characters
const std::string kMark = "e\xcc\x81x";               // e with a combining acute, x

// In the wide cases the characters of kWide take cells 0, 1-2 and 3-4. With skip 2 and width 3 the
// row shows cells 2 to 4: half of the first wide character, which becomes a space, then the second
// one whole. With width 4 from cell 0, it is the second that is cut. Such a row has fewer
// characters than cells, since a tail shows as nothing.
TEST_F(TextLayout, RowsOfCells) {
  // Some texts are split before a "b" because a hex escape takes in every hex digit that follows
  // it.
  struct Case {
    const char* what;
    std::string text;
    TextStyle style;
    int skip, width;
    std::string want;
  } cases[] = {
      {"bytes stay bytes", kCafe, kBytes, 0, 10, "C:\\caf\xc3\xa9  "},
      {"bytes with slashes", kCafe, kBytesSlashes, 0, 8, "C:/caf\xc3\xa9"},
      {"bytes scrolled", kCafe, kBytesSlashes, 3, 3, "caf"},
      {"UTF-8: one cell for é", kCafe, kUtf8, 0, 8, "C:/caf\xc3\xa9 "},
      {"wide whole", kWide, kUtf8, 0, 5, kWide},
      {"wide cut at the right edge", kWide, kUtf8, 0, 4, "a\xe6\x97\xa5 "},
      {"wide cut at the left edge", kWide, kUtf8, 2, 3, " \xe6\x9c\xac"},
      {"wide cut at both edges", "\xe6\x97\xa5\xe6\x9c\xac\xe6\x97\xa5", kUtf8, 1, 4,
       " \xe6\x9c\xac "},
      {"mark joins its character", kMark, kUtf8, 0, 3, kMark + " "},
      {"scrolled past the mark's character", kMark, kUtf8, 1, 2, "x "},
      {"a lone mark stands on a circle", "\xcc\x81z", kUtf8, 0, 2, "\xe2\x97\x8c\xcc\x81z"},
      {"invalid byte: U+FFFD", "a\xff" "b", kUtf8, 0, 3, "a\xef\xbf\xbd" "b"},
      {"cut sequence: each byte", "\xe6\x97" "b", kUtf8, 0, 3, "\xef\xbf\xbd\xef\xbf\xbd" "b"},
      {"control bytes: their glyphs", "\x01\t\x7f", kUtf8, 0, 3, "\x01\t\x7f"},
      {"C1 control: both bytes", "\xc2\x85", kUtf8, 0, 2, "\xef\xbf\xbd\xef\xbf\xbd"},
      {"overlong form: each byte", "\xc0\xaf", kUtf8, 0, 2, "\xef\xbf\xbd\xef\xbf\xbd"},
      {"surrogate: each byte", "\xed\xa0\x80", kUtf8, 0, 3, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"a marked backslash is a slash too", "\\\xcc\x81", kUtf8, 0, 1, "/\xcc\x81"},
      {"skip past the end", "ab", kUtf8, 5, 2, "  "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, layout(c.text, c.style, c.skip, c.width)) << c.what;
}

// One cell a byte either way; as UTF-8 text a byte of no character is no
// glyph that could pass for a letter (0xFF is a blank in code page 437).
TEST_F(TextLayout, InvalidBytes) {
  // Three ways to be invalid: a lead byte without its continuation, a byte UTF-8 never uses, and a
  // continuation byte without a lead.
  for (unsigned char b : {0xE9, 0xFF, 0x80}) {
    // There is no terminator; the length 3 passed below marks the end.
    const char text[] = {'a', (char)b, 'z'};
    std::vector<ScreenCell> cells(3);
    text_layout(text, 3, kUtf8, 0, 3, 0x1E, cells.data());
    EXPECT_EQ(0xFFFDu, cells[1].text) << (int)b;
    // The same cells are filled again, so a text of 0 also shows that the U+FFFD from the first
    // pass was overwritten.
    text_layout(text, 3, kBytes, 0, 3, 0x1E, cells.data());
    EXPECT_EQ(0u, cells[1].text) << (int)b;
    EXPECT_EQ(b, cells[1].ch) << (int)b;
  }
}

TEST_F(TextLayout, WidthsAndCharacterEdges) {
  // One cell for the a and two for each wide character; in byte style the same text takes 1 + 3 +
  // 3 = 7 cells.
  EXPECT_EQ(5, text_cells(kWide.data(), kWide.size(), kUtf8));
  EXPECT_EQ(7, text_cells(kWide.data(), kWide.size(), kBytes));
  EXPECT_EQ(2, text_cells(kMark.data(), kMark.size(), kUtf8));
  EXPECT_EQ(7, text_cells(kCafe.data(), kCafe.size(), kUtf8));
  struct Case {
    // Cells 1 and 2 are the two halves of one character, so both give the span 1 to 3, the end
    // being one past its last cell. Cell 9 lies past the text and gives its width, 5, for both
    // edges.
    int cell, start, end;
  } cases[] = {{0, 0, 1}, {1, 1, 3}, {2, 1, 3}, {3, 3, 5}, {4, 3, 5}, {9, 5, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.start, text_char_start(kWide.data(), kWide.size(), kUtf8, c.cell)) << c.cell;
    EXPECT_EQ(c.end, text_char_end(kWide.data(), kWide.size(), kUtf8, c.cell)) << c.cell;
  }
  TextChar mark = text_char_at(kMark.data(), kMark.size(), 0, kUtf8);
  // One byte for the e and two for the accent, which adds no cell of its own.
  EXPECT_EQ(3, mark.len);
  EXPECT_EQ(1, mark.cells);
}

}  // namespace
