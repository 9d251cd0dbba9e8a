/*
 * Checks ascii_glyph on frame bytes, arrow markers, plain ASCII, and bytes without a glyph of
 * their own, which become a question mark.
 */
#include "screen/ascii_glyph.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiGlyph, FrameFromLineDrawingMarkersPlain) {
  struct Case {
    unsigned char byte;
    char ch;
    int line_drawing;
  } cases[] = {
      {0xDA, 'l', 1}, {0xBF, 'k', 1}, {0xC0, 'm', 1}, {0xD9, 'j', 1}, {0xC4, 'q', 1},
      {0xB3, 'x', 1}, {0xB4, 'u', 1}, {0xC3, 't', 1},
      // The side markers never come from the line-drawing set.
      {0x1B, '<', 0}, {0x1A, '>', 0},
      {'A', 'A', 0},  {0x00, ' ', 0}, {0x07, '?', 0}, {0xE1, '?', 0}, {0x7F, '?', 0},
  };
  for (const Case& c : cases) {
    AsciiGlyph g = ascii_glyph(c.byte);
    // Cast to int so that a failure prints the byte's number, not a raw character.
    EXPECT_EQ(c.ch, g.ch) << (int)c.byte;
    EXPECT_EQ(c.line_drawing, g.line_drawing) << (int)c.byte;
  }
}

}  // namespace
