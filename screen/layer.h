// The screen the window layer keeps: an in-memory grid of code page 437
// cells, mirrored onto the terminal while one is held.
#ifndef VORLIX_SCREEN_LAYER_H
#define VORLIX_SCREEN_LAYER_H

#include "screen/backend.h"
#include "screen/grid.h"

// Prepares room for `max_windows` windows and records the screen size.
// Draws nothing, does not open the terminal and keeps no grid until
// something is drawn. Returns 0 when its tables cannot be allocated.
int wm_init(int max_windows);
void v_dimen(int* cols, int* rows);

// The largest screen the layer keeps a grid for; a window on a larger one
// cannot be made.
enum { SCREEN_MAX_SIDE = 32767, SCREEN_MAX_CELLS = 4000000 };
// 1 when a screen of that size is within those limits.
int v_size_fits(int cols, int rows);
// Releases the windows and tables; gives the terminal back if still held.
void wm_exit(void);

// The terminal's size now, as the backend reads it; 0 when unknown.
int screen_query_size(int* cols, int* rows);
// Takes a screen of the new size: a blank grid, every window discarded
// (the caller makes its own again). 0, changing nothing, when a grid of
// that size cannot be had.
int screen_resize(int cols, int rows);

// Why the last wm_create gave no window, as a phrase for the user.
const char* wm_failure_reason(void);

// Read access for tests; NULL off the screen or before the grid exists.
const ScreenCell* screen_cell(int x, int y);

// Writes one cell; positions off the screen are ignored.
void screen_put(int x, int y, unsigned char ch, unsigned char attr);
void screen_put_cell(int x, int y, ScreenCell c);

// The backend the next wm_init will use; NULL restores the terminal.
void screen_set_backend(const ScreenBackend* backend);

// The rest is state shared by the layer's own files, not for callers above.

struct WmWindow {
  int x0, y0, x1, y1;  // text area on the screen, corners included
  int border;          // 1 when a frame surrounds the text area
  unsigned char frame_attr, text_attr, attr;
  int cx, cy;          // output position in the text area
  int is_open;
  ScreenCell* cells;    // the window's own contents, frame included
  ScreenCell* beneath;  // what the screen showed under it while open
};

struct ScreenLayer {
  int started;
  int cols, rows;
  ScreenCell* cells;
  int max_windows;
  WmWindow** slots;
  int open_windows;
  int terminal_held;
  int vx, vy;
  unsigned char vattr;
  const ScreenBackend* backend;
  const char* failure;
};

extern ScreenLayer g_layer;

// Makes the grid if it is not there yet; 0 (and g_layer.failure) when the
// screen is too large for one or memory runs out.
int screen_grid_ready(void);
// Shows the grid on the terminal when one is held.
void screen_sync(void);
// Takes the terminal if not yet held; 0 (and g_layer.failure) when it cannot.
int screen_take_terminal(void);
// Gives the terminal back; what the grid shows then is no longer sent,
// since the user's screen comes back (or is cleared) at once.
void screen_release_terminal(void);

#endif
