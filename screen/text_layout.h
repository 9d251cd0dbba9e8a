// How a path is laid out in the cells of a row: as one byte a cell (each
// byte its code page 437 glyph), or, in a UTF-8 locale, as UTF-8 text whose
// characters take the cells wcwidth gives them. Pure apart from the
// locale's wcwidth and the store of combined characters (cell_text.h).
#ifndef VORLIX_SCREEN_TEXT_LAYOUT_H
#define VORLIX_SCREEN_TEXT_LAYOUT_H

#include <stddef.h>

#include "screen/grid.h"

struct TextStyle {
  int utf8;     // decode UTF-8 (the locale's wcwidth must know it)
  int slashes;  // show a backslash as a slash
};

// One character of a shown text: its bytes and the cells it takes (1 or
// 2). Bytes that are no valid, printable UTF-8 are one character a byte:
// below 0x80 their glyph, from 0x80 on U+FFFD (in UTF-8 text a glyph of
// those would pass for a letter); combining marks belong to the character
// before.
struct TextChar {
  int len;
  int cells;
};

TextChar text_char_at(const char* s, size_t len, size_t at, TextStyle style);
// The cells the whole text takes.
int text_cells(const char* s, size_t len, TextStyle style);
// The cell where the character holding cell `cell` starts, and where the
// one holding it ends (one past its last cell); `cell` past the text gives
// the text's width.
int text_char_start(const char* s, size_t len, TextStyle style, int cell);
int text_char_end(const char* s, size_t len, TextStyle style, int cell);
// Fills `width` cells with the text from cell `skip` on, in `attr`; a wide
// character cut by either edge shows a space in its visible half, and the
// cells after the text are spaces.
void text_layout(const char* s, size_t len, TextStyle style, int skip, int width,
                 unsigned char attr, ScreenCell* out);

#endif
