// What the window layer needs of a terminal. The real one is /dev/tty, as
// its terminfo description says to drive it; tests install a headless one
// with scripted keys.
#ifndef VORLIX_SCREEN_BACKEND_H
#define VORLIX_SCREEN_BACKEND_H

#include "screen/grid.h"

enum {
  KEY_EXTENDED = 0x100,  // read_key's result for extended key s: KEY_EXTENDED + s
  KEY_RESIZED = 0x1000   // the terminal changed size (painted again as far as it fits)
};

struct ScreenBackend {
  int (*query_size)(int* cols, int* rows);  // 1 when the size is known
  // Takes the terminal for a grid of that size; 0 with a reason when it cannot.
  int (*open)(int cols, int rows, const char** reason);
  // Shows the grid; a grid of another size than before is painted anew.
  void (*mirror)(const ScreenCell* cells, int cols, int rows);
  int (*read_key)(void);
  void (*close)(void);
};

// The terminal itself, in backend_terminal.cc.
extern const ScreenBackend kTerminalBackend;

#endif
