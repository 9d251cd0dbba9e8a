#include "screen/ascii_glyph.h"

static AsciiGlyph line(char letter) { return AsciiGlyph{letter, 1}; }
static AsciiGlyph plain(char c) { return AsciiGlyph{c, 0}; }

AsciiGlyph ascii_glyph(unsigned char b) {
  switch (b) {
    case 0xDA: case 0xC9: return line('l');
    case 0xBF: case 0xBB: return line('k');
    case 0xC0: case 0xC8: return line('m');
    case 0xD9: case 0xBC: return line('j');
    case 0xC4: case 0xCD: return line('q');
    case 0xB3: case 0xBA: return line('x');
    case 0xB4: case 0xB5: return line('u');
    case 0xC3: case 0xC6: return line('t');
    case 0xC2: return line('w');
    case 0xC1: return line('v');
    case 0xC5: return line('n');
    case 0xDB: return line('0');
    case 0xB0: return line('h');
    case 0xB1: return line('a');
    // The line-drawing set's arrows show as ',' and '+' in tmux and GNU
    // screen on many terminals; plain ASCII reads the same everywhere.
    case 0x1A: return plain('>');
    case 0x1B: return plain('<');
    case 0x18: return plain('^');
    case 0x19: return plain('v');
    case 0x00: return plain(' ');
  }
  return plain((b >= 0x20 && b < 0x7F) ? (char)b : '?');
}
