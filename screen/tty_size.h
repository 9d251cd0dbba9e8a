#ifndef VORLIX_SCREEN_TTY_SIZE_H
#define VORLIX_SCREEN_TTY_SIZE_H

enum { DEFAULT_COLS = 80, DEFAULT_ROWS = 25 };

// The controlling terminal's size, without opening it for output.
// Returns 0 when there is no terminal or it reports no size.
int tty_query_size(int* cols, int* rows);

#endif
