#ifndef VORLIX_SCREEN_ASCII_GLYPH_H
#define VORLIX_SCREEN_ASCII_GLYPH_H

// How a terminal without UTF-8 shows a code page 437 byte: a plain ASCII
// character, or a letter of the VT100 line-drawing set.
struct AsciiGlyph {
  char ch;
  int line_drawing;  // 1 when `ch` names a line-drawing glyph
};

AsciiGlyph ascii_glyph(unsigned char b);

#endif
