// The chooser's state: where the highlight and the view stand, and the
// window it draws in.
#ifndef VORLIX_CHOOSER_STATE_H
#define VORLIX_CHOOSER_STATE_H

#include "chooser/filter.h"
#include "match/candidate_list.h"
#include "screen/grid.h"
#include "screen/text_layout.h"

struct WmWindow;

enum {
  FRAME_ATTR = 0x1F,
  TITLE_ATTR = 0x1B,
  TEXT_ATTR = 0x1E,
  HIGHLIGHT_ATTR = 0x3E,
  LEFT_MARKER = 0x1B,
  RIGHT_MARKER = 0x1A,
  BLANK_SIZE = 200,
  // The smallest screen with room for a row of text in the window.
  CHOOSER_MIN_COLS = 9,
  CHOOSER_MIN_ROWS = 7
};

struct ChooserState {
  int sel;     // highlighted entry
  int top;     // entry shown in the first row; may lie outside the list
  int hoff;    // bytes of the highlighted path scrolled out to the left
  int page;    // list rows in the window
  int inner;   // width of the text area
  int count;   // matching entries: the list's leading run
  int redraw;  // all rows must be drawn before the next key
  WmWindow* win;
  char row_format[32];
  char blank[BLANK_SIZE];
  // vorlix's face: paths in cells (slashes, UTF-8), typing to filter. The
  // engine's own face has native 0, shown NULL and matches == count.
  int native;
  TextStyle style;
  int matches;        // the matching entries; the filter shows `count` of them
  int* shown;         // list indexes of the entries shown, in the list's order
  ScreenCell* cells;  // one row's cells (`inner` of them)
  ChooserFilter filter;
};

// The list index of shown entry i.
inline int chooser_entry(const ChooserState* st, int i) { return st->shown ? st->shown[i] : i; }

// The state of a fresh chooser, without any window.
void chooser_init_state(ChooserState* st, const CandidateList* list, int cols, int rows);
// The same in vorlix's face, every match shown; 0 when memory runs out.
int chooser_init_native(ChooserState* st, const CandidateList* list, int cols, int rows,
                        TextStyle style);
void chooser_release_state(ChooserState* st);
// Fresh state plus the framed, titled window on the screen; 0 without a
// window. `native` asks for vorlix's face, in the locale's text style.
int chooser_setup(ChooserState* st, const CandidateList* list, int cols, int rows, int native = 0);

// Moves the view the least distance that shows the highlight; in vorlix's
// face also keeps `top` within the list.
void chooser_keep_in_view(ChooserState* st);

// vorlix's face on a terminal that changed size: the window laid out for
// cols x rows, the filter, the highlight and the first shown entry kept
// where they fit (the view moves only as far as the highlight needs).
// Returns 0, changing nothing, when that screen cannot hold the window;
// -1 when the window is lost (memory ran out).
int chooser_relayout(ChooserState* st, const CandidateList* list, int cols, int rows);

// At this width and below, vorlix's face keeps title and indicator apart.
enum { NARROW_COLS = 30 };

#endif
