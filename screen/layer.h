// State shared by the files of the window layer; not for callers above it.
#ifndef VORLIX_SCREEN_LAYER_H
#define VORLIX_SCREEN_LAYER_H

#include "screen/backend.h"
#include "screen/grid.h"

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
// Mirrors the grid a last time and gives the terminal back.
void screen_release_terminal(void);

#endif
