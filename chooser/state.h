// The chooser's state: where the highlight and the view stand, and the
// window it draws in.
#ifndef VORLIX_CHOOSER_STATE_H
#define VORLIX_CHOOSER_STATE_H

#include "match/candidate_list.h"

struct WmWindow;

enum {
  FRAME_ATTR = 0x1F,
  TITLE_ATTR = 0x1B,
  TEXT_ATTR = 0x1E,
  HIGHLIGHT_ATTR = 0x3E,
  LEFT_MARKER = 0x1B,
  RIGHT_MARKER = 0x1A,
  BLANK_SIZE = 200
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
};

// The state of a fresh chooser, without any window.
void chooser_init_state(ChooserState* st, const CandidateList* list, int cols, int rows);
// Fresh state plus the framed, titled window on the screen; 0 without a window.
int chooser_setup(ChooserState* st, const CandidateList* list, int cols, int rows);

#endif
