// The chooser: a framed list of the matching entries on the screen, moved
// through with the cursor keys, ended with Enter, Space or Esc.
#ifndef VORLIX_CHOOSER_CHOOSER_H
#define VORLIX_CHOOSER_CHOOSER_H

#include "chooser/candidate_list.h"

struct WmWindow;

// Copies `path` into a result buffer of LINE_BUF_SIZE bytes, cutting what
// would not fit.
inline void store_result(char* result, const char* path) {
  int n = 0;
  while (n < LINE_BUF_SIZE - 1 && path[n]) {
    result[n] = path[n];
    n++;
  }
  result[n] = '\0';
}

// Shown in the banner's first line and in the chooser's frame.
extern const char kTitle[];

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

// Lets the user pick one of the two or more leading matches of `list`;
// `result` (LINE_BUF_SIZE bytes) gets the picked path or "". Returns 0,
// after saying why on standard output, when no window can be had.
int chooser_run(const CandidateList* list, int cols, int rows, char* result);

// The state of a fresh chooser, without any window.
void chooser_init_state(ChooserState* st, const CandidateList* list, int cols, int rows);
// Fresh state plus the framed, titled window on the screen; 0 without a window.
int chooser_setup(ChooserState* st, const CandidateList* list, int cols, int rows);
void chooser_redraw(ChooserState* st, const CandidateList* list);

// Applies a vertical key (Up, Down, PgUp, PgDn and the Ctrl forms).
// Returns 0 when `scan` is no vertical key.
int chooser_vertical_key(ChooserState* st, int scan);
// Applies Home, Left, Right or End; returns 1 when the view moved.
int chooser_sideways_key(ChooserState* st, const CandidateList* list, int scan);

#endif
