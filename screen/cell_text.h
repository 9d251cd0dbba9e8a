// Characters of UTF-8 text in a grid cell: a code point held as it is, a
// character with combining marks by its place in a store of such texts,
// and the right half of a wide character as a cell of its own.
#ifndef VORLIX_SCREEN_CELL_TEXT_H
#define VORLIX_SCREEN_CELL_TEXT_H

#include <stddef.h>

enum : unsigned {
  CELL_TEXT_WIDE = 1u << 30,     // the character takes this cell and the next
  CELL_TEXT_TAIL = 0xFFFFFFFFu,  // the right half of a wide character
  CELL_TEXT_STORED = 0x110000,   // values from here on name a stored text
  CELL_TEXT_BYTES_MAX = 32       // longest text a cell holds
};

// The cell text for `len` bytes of UTF-8 (one character and its marks),
// wide or not; 0 when the store is full or the text too long.
unsigned cell_text_of(const char* utf8, size_t len, int wide);
// Writes the UTF-8 bytes of a cell text into `out` (CELL_TEXT_BYTES_MAX
// bytes); returns how many (0 for a tail or an unknown text).
size_t cell_text_bytes(unsigned text, char* out);
// Forgets every stored text; cells that name one must be gone by then.
void cell_text_reset(void);

#endif
