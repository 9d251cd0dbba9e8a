// Turns the grid into the bytes that bring a terminal up to date: only the
// cells that changed, each attribute and cursor move once, and the hidden
// cursor parked at the top left at the end. Pure: the bytes go into a
// buffer, and the terminal backend writes a frame with one call.
#ifndef VORLIX_SCREEN_FRAME_H
#define VORLIX_SCREEN_FRAME_H

#include <stddef.h>

#include "screen/grid.h"

enum { CAP_MAX = 64 };

// How one code page 437 byte is sent: its bytes (UTF-8, ASCII or a letter
// of the line-drawing set) and whether they need that set selected.
struct Glyph {
  char bytes[4];
  unsigned char len;
  unsigned char line_drawing;
};

// What frames are drawn with, taken from the terminal's description.
// Strings carry no padding; an empty one is a capability the terminal lacks.
struct TermCaps {
  char sgr0[CAP_MAX], bold[CAP_MAX], rev[CAP_MAX];
  char smacs[CAP_MAX], rmacs[CAP_MAX];
  char clear[CAP_MAX], home[CAP_MAX];
  char el[CAP_MAX];  // clears to the end of the line
  char fg[16][CAP_MAX], bg[16][CAP_MAX];  // by PC colour number
  int colors;             // 0 without colours, else 8, or 16 and more
  int last_cell_scrolls;  // writing the bottom-right cell scrolls the screen
  Glyph glyph[256];
  // Writes the cursor address of column x, row y into `out` (CAP_MAX bytes).
  int (*move)(char* out, int x, int y);
};

// Bytes for the terminal. When it would grow past its limit the bytes so
// far go to `spill` (for a frame larger than any screen shows at once).
struct OutBuf {
  char* data;
  size_t len, cap;
  void (*spill)(const char* data, size_t len);
};

enum { OUT_BUF_LIMIT = 1 << 20 };

void out_put(OutBuf* b, const char* s, size_t n);
void out_puts(OutBuf* b, const char* s);
void out_release(OutBuf* b);

// What the terminal shows, as far as the frames know.
struct FrameState {
  ScreenCell* shown;  // grid-sized
  int cols, rows;
  int valid;          // 0: `shown` says nothing, every cell is sent
  int cx, cy;         // the cursor; -1 when unknown
  int pen;            // the attribute later text gets; -1 when unknown
  int line_drawing;   // the line-drawing set is selected
  int blank_assumed;  // `shown` blanks may show anything: never sent as they are
};

// Makes room for a cols x rows grid; 0 when memory runs out.
int frame_state_init(FrameState* st, int cols, int rows);
void frame_state_release(FrameState* st);
// The terminal's screen and modes are unknown (after a resize or a stop).
void frame_forget(FrameState* st);
// Clears the terminal in its default colours.
void frame_clear(OutBuf* out, const TermCaps* caps, FrameState* st);
// Takes the terminal's screen for blank without clearing it, for a screen
// that may be the user's own (GNU screen ignores the alternate screen with
// altscreen off): the frames then send only the cells that are not blank.
void frame_assume_blank(OutBuf* out, const TermCaps* caps, FrameState* st);
// Writes blanks in the default colours over the cells the frames have drawn,
// as far as a terminal of term_cols x term_rows shows them, so that only
// what they covered is cleared; 0, adding nothing, when what is shown is
// unknown or the bytes would pass `limit`.
int frame_erase(OutBuf* out, const TermCaps* caps, const FrameState* st, int term_cols,
                int term_rows, size_t limit);
// Blanks every row of a terminal of term_cols x term_rows line by line,
// never by a clear of the screen, which GNU screen keeps in its history
// (and gives back when the window grows); `shown`, when `st` is given, is
// blank after it. 0, adding nothing, when the bytes would pass `limit` (a
// terminal without a line clear gets blanks cell by cell).
int frame_wipe(OutBuf* out, const TermCaps* caps, FrameState* st, int term_cols, int term_rows,
               size_t limit);
// Sends what differs between `cells` (st->cols x st->rows) and what is
// shown, within a terminal of term_cols x term_rows, then parks the cursor.
void frame_draw(OutBuf* out, const TermCaps* caps, FrameState* st, const ScreenCell* cells,
                int term_cols, int term_rows);

#endif
