// The screen as the layer keeps it: Cols x Rows cells, row by row.
#ifndef VORLIX_SCREEN_GRID_H
#define VORLIX_SCREEN_GRID_H

struct ScreenCell {
  unsigned char ch;    // code page 437 byte
  unsigned char attr;  // PC attribute: background high nibble, foreground low
};

enum { DEFAULT_ATTR = 0x07 };

// Read access for tests; NULL off the screen or before the grid exists.
const ScreenCell* screen_cell(int x, int y);

// Writes one cell; positions off the screen are ignored.
void screen_put(int x, int y, unsigned char ch, unsigned char attr);

#endif
