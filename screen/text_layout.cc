#include "screen/text_layout.h"

#include <string.h>
#include <wchar.h>

#include "match/text/utf8.h"
#include "screen/cell_text.h"

// A lone combining mark stands on a dotted circle, as such marks are shown.
static const char kMarkBase[] = "\xE2\x97\x8C";

// A character's cells by wcwidth: -1 for one that is not printable.
static int width_of(unsigned u) { return u < 0x80 ? (u >= 0x20 && u < 0x7F ? 1 : -1) : wcwidth((wchar_t)u); }

// How one character is made: its bytes, its width, whether its first byte
// is a mark with no character before it.
struct Piece {
  int len, cells, orphan, as_byte;
};

static Piece piece_at(const unsigned char* s, size_t len, size_t at, TextStyle style) {
  Piece one_byte = {1, 1, 0, 1};
  if (!style.utf8) {
    if (s[at] >= 0x20 && s[at] < 0x7F) one_byte.as_byte = 0;
    return one_byte;
  }
  Utf8Char d = utf8_decode((const char*)s + at, len - at);
  if (!d.len) return one_byte;
  int w = width_of(d.code);
  if (w < 0) return one_byte;
  Piece p = {d.len, w, w == 0, 0};
  if (p.orphan) p.cells = 1;
  // Marks that follow join it, as long as a cell can hold them all.
  int room = CELL_TEXT_BYTES_MAX - (p.orphan ? (int)sizeof kMarkBase - 1 : 0);
  while (at + (size_t)p.len < len) {
    Utf8Char m = utf8_decode((const char*)s + at + p.len, len - at - p.len);
    if (!m.len || m.code < 0x80 || width_of(m.code) != 0 || p.len + m.len > room) break;
    p.len += m.len;
  }
  return p;
}

TextChar text_char_at(const char* s, size_t len, size_t at, TextStyle style) {
  Piece p = piece_at((const unsigned char*)s, len, at, style);
  return TextChar{p.len, p.cells};
}

int text_cells(const char* s, size_t len, TextStyle style) {
  if (!style.utf8) return (int)len;
  int cells = 0;
  for (size_t at = 0; at < len;) {
    TextChar c = text_char_at(s, len, at, style);
    cells += c.cells;
    at += (size_t)c.len;
  }
  return cells;
}

static int char_edge(const char* s, size_t len, TextStyle style, int cell, int want_end) {
  int p = 0;
  for (size_t at = 0; at < len;) {
    TextChar c = text_char_at(s, len, at, style);
    if (cell < p + c.cells) return want_end ? p + c.cells : p;
    p += c.cells;
    at += (size_t)c.len;
  }
  return p;
}

int text_char_start(const char* s, size_t len, TextStyle style, int cell) {
  return char_edge(s, len, style, cell, 0);
}

int text_char_end(const char* s, size_t len, TextStyle style, int cell) {
  return char_edge(s, len, style, cell, 1);
}

// Shown as UTF-8 text, a byte of no character (invalid, or part of one
// that cannot be shown) is the replacement character: its code page 437
// glyph would read as a letter of the name, 0xFF as a blank.
static const char kReplacement[] = "\xEF\xBF\xBD";

static ScreenCell glyph_cell(unsigned char b, TextStyle style, unsigned char attr) {
  if (style.slashes && b == '\\') b = '/';
  if (style.utf8 && b >= 0x80) return ScreenCell{'?', attr, cell_text_of(kReplacement, 3, 0)};
  return ScreenCell{b, attr, 0};
}

static ScreenCell text_cell(const unsigned char* s, const Piece& p, TextStyle style,
                            unsigned char attr) {
  char bytes[CELL_TEXT_BYTES_MAX];
  size_t n = 0;
  if (p.orphan) {
    memcpy(bytes, kMarkBase, sizeof kMarkBase - 1);
    n = sizeof kMarkBase - 1;
  }
  memcpy(bytes + n, s, (size_t)p.len);
  if (style.slashes && bytes[n] == '\\') bytes[n] = '/';
  unsigned text = cell_text_of(bytes, n + (size_t)p.len, p.cells == 2);
  return ScreenCell{'?', attr, text};
}

void text_layout(const char* text, size_t len, TextStyle style, int skip, int width,
                 unsigned char attr, ScreenCell* out) {
  const unsigned char* s = (const unsigned char*)text;
  ScreenCell space = {' ', attr, 0};
  int p = 0;  // the cell where the next character starts
  size_t at = 0;
  if (!style.utf8 && skip > 0) at = (size_t)skip < len ? (size_t)skip : len, p = (int)at;
  for (; at < len && p < skip + width;) {
    Piece c = piece_at(s, len, at, style);
    int first = p - skip, last = p + c.cells - 1 - skip;  // its cells, in the row
    if (first >= 0 && last < width) {
      if (c.as_byte || (c.len == 1 && !c.orphan)) {
        out[first] = glyph_cell(s[at], style, attr);
      } else {
        out[first] = text_cell(s + at, c, style, attr);
        if (c.cells == 2) out[first + 1] = out[first].text ? ScreenCell{' ', attr, CELL_TEXT_TAIL} : out[first];
      }
    } else {
      for (int i = first; i <= last; i++)
        if (i >= 0 && i < width) out[i] = space;
    }
    p += c.cells;
    at += (size_t)c.len;
  }
  for (int i = p - skip < 0 ? 0 : p - skip; i < width; i++) out[i] = space;
}
