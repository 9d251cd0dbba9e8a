// A terminal's description from the terminfo database: what frames are
// drawn with, the keys it sends, and the strings that take its screen and
// give it back. The only file that includes curses.
#ifndef VORLIX_SCREEN_TERMINFO_H
#define VORLIX_SCREEN_TERMINFO_H

#include "screen/frame.h"
#include "screen/key_decoder.h"

struct TermDescription {
  TermCaps caps;
  KeyTable keys;
  // Without padding; "" where the terminal has none.
  char smcup[CAP_MAX], rmcup[CAP_MAX], enacs[CAP_MAX];
  char civis[CAP_MAX], cnorm[CAP_MAX];
  char sc[CAP_MAX], rc[CAP_MAX];
  char cursor_query[CAP_MAX];  // asks where the cursor stands
};

// Reads the description of `term` for the terminal on `fd`; `utf8` when
// the locale writes UTF-8 (checked with wcwidth, so the locale must be set).
// Returns NULL, or why the terminal cannot serve.
const char* terminfo_describe(const char* term, int fd, int utf8, TermDescription* d);
// Lets go of the description; terminfo_move works until then.
void terminfo_forget(void);

// The cursor address of column x, row y, written into `out` (CAP_MAX bytes).
int terminfo_move(char* out, int x, int y);

#endif
