// The screen as the layer keeps it: Cols x Rows cells, row by row.
#ifndef VORLIX_SCREEN_GRID_H
#define VORLIX_SCREEN_GRID_H

struct ScreenCell {
  unsigned char ch;    // code page 437 byte
  unsigned char attr;  // PC attribute: background high nibble, foreground low
};

enum { DEFAULT_ATTR = 0x07 };

#endif
