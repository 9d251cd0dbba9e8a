// The screen as the layer keeps it: Cols x Rows cells, row by row.
#ifndef VORLIX_SCREEN_GRID_H
#define VORLIX_SCREEN_GRID_H

struct ScreenCell {
  unsigned char ch;    // code page 437 byte, shown while `text` is 0
  unsigned char attr;  // PC attribute: background high nibble, foreground low
  unsigned text;       // else a character of UTF-8 text (screen/cell_text.h)
};

enum { DEFAULT_ATTR = 0x07 };

#endif
