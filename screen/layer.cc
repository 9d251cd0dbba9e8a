/*
 * Keeps the one global screen in g_layer: its size, its cells, the window slots and the hold on
 * the terminal. wm_init chooses the backend and the size, screen_grid_ready makes the cells on
 * first need, and screen_take_terminal opens the backend. Puts change only the grid; screen_sync
 * hands it to the backend, and only while the terminal is held. wm_exit gives everything back, so
 * that wm_init can start afresh.
 */
#include "screen/layer.h"

#include <stdlib.h>

#include "screen/cell_text.h"
#include "screen/tty_size.h"

ScreenLayer g_layer;
// Kept outside g_layer, so the choice outlives the resets in wm_init and wm_exit.
static const ScreenBackend* g_next_backend = &kTerminalBackend;

// Takes effect at the next wm_init; a layer already started keeps its backend.
void screen_set_backend(const ScreenBackend* backend) {
  g_next_backend = backend ? backend : &kTerminalBackend;
}

static void clear_grid(void) {
  for (size_t i = 0; i < (size_t)g_layer.cols * (size_t)g_layer.rows; i++) {
    g_layer.cells[i].ch = ' ';
    g_layer.cells[i].attr = DEFAULT_ATTR;
    g_layer.cells[i].text = 0;
  }
}

int wm_init(int max_windows) {
  if (g_layer.started) wm_exit();
  ScreenLayer fresh = {};
  g_layer = fresh;
  g_layer.backend = g_next_backend;
  if (!g_layer.backend->query_size(&g_layer.cols, &g_layer.rows)) {
    g_layer.cols = DEFAULT_COLS;
    g_layer.rows = DEFAULT_ROWS;
  }
  if (max_windows < 0) max_windows = 0;
  // One slot more than asked for: with max_windows 0 a calloc of no elements may return NULL,
  // which would read as out of memory.
  g_layer.slots = (WmWindow**)calloc((size_t)max_windows + 1, sizeof(WmWindow*));
  if (!g_layer.slots) return 0;
  g_layer.max_windows = max_windows;
  g_layer.vattr = DEFAULT_ATTR;
  g_layer.started = 1;
  return 1;
}

// The product is taken in long long, so that two large sides cannot overflow int before the
// comparison.
int v_size_fits(int cols, int rows) {
  return cols <= SCREEN_MAX_SIDE && rows <= SCREEN_MAX_SIDE &&
         (long long)cols * rows <= SCREEN_MAX_CELLS;
}

// The grid costs Cols x Rows cells, so it is made only once something is
// drawn: a lookup that opens no window never pays for a huge terminal.
int screen_grid_ready(void) {
  if (g_layer.cells) return 1;
  if (!g_layer.started) return 0;
  if (!v_size_fits(g_layer.cols, g_layer.rows)) {
    g_layer.failure = "the screen is too large";
    return 0;
  }
  g_layer.cells = (ScreenCell*)malloc(sizeof(ScreenCell) * (size_t)g_layer.cols * (size_t)g_layer.rows);
  if (!g_layer.cells) {
    g_layer.failure = "out of memory";
    return 0;
  }
  clear_grid();
  return 1;
}

int screen_query_size(int* cols, int* rows) {
  return g_layer.started && g_layer.backend->query_size(cols, rows);
}

static void free_window(WmWindow* w);

// The new grid is allocated before anything is freed, so a 0 leaves the old grid and windows as
// they were. After a 1 every window is gone and pointers to them or to old cells are dead.
int screen_resize(int cols, int rows) {
  if (!g_layer.started || cols <= 0 || rows <= 0 || !v_size_fits(cols, rows)) return 0;
  ScreenCell* cells = (ScreenCell*)malloc(sizeof(ScreenCell) * (size_t)cols * (size_t)rows);
  if (!cells) return 0;
  for (int i = 0; i < g_layer.max_windows; i++)
    if (g_layer.slots[i]) {
      free_window(g_layer.slots[i]);
      g_layer.slots[i] = NULL;
    }
  g_layer.open_windows = 0;
  free(g_layer.cells);
  g_layer.cells = cells;
  g_layer.cols = cols;
  g_layer.rows = rows;
  g_layer.vx = g_layer.vy = 0;
  clear_grid();
  return 1;
}

void v_dimen(int* cols, int* rows) {
  *cols = g_layer.started ? g_layer.cols : DEFAULT_COLS;
  *rows = g_layer.started ? g_layer.rows : DEFAULT_ROWS;
}

void screen_sync(void) {
  if (g_layer.terminal_held && g_layer.cells) g_layer.backend->mirror(g_layer.cells, g_layer.cols, g_layer.rows);
}

int screen_take_terminal(void) {
  if (g_layer.terminal_held) return 1;
  const char* reason = "the terminal cannot be used";
  if (!g_layer.backend->open(g_layer.cols, g_layer.rows, &reason)) {
    g_layer.failure = reason;
    return 0;
  }
  g_layer.terminal_held = 1;
  return 1;
}

void screen_release_terminal(void) {
  if (!g_layer.terminal_held) return;
  g_layer.backend->close();
  g_layer.terminal_held = 0;
}

// The pointer leads into the grid itself and dies with it at a resize or wm_exit. With 80 columns,
// x 5 and y 2 give index 165.
const ScreenCell* screen_cell(int x, int y) {
  if (!g_layer.cells || x < 0 || y < 0 || x >= g_layer.cols || y >= g_layer.rows) return NULL;
  return &g_layer.cells[y * g_layer.cols + x];
}

void screen_put_cell(int x, int y, ScreenCell c) {
  if (!g_layer.cells || x < 0 || y < 0 || x >= g_layer.cols || y >= g_layer.rows) return;
  g_layer.cells[y * g_layer.cols + x] = c;
}

void screen_put(int x, int y, unsigned char ch, unsigned char attr) {
  screen_put_cell(x, y, ScreenCell{ch, attr, 0});
}

const char* wm_failure_reason(void) {
  return g_layer.failure ? g_layer.failure : "the window could not be created";
}

static void free_window(WmWindow* w) {
  free(w->cells);
  free(w->beneath);
  free(w);
}

void wm_exit(void) {
  if (!g_layer.started) return;
  // Must come before the reset below, which loses the backend pointer and the held flag.
  screen_release_terminal();
  for (int i = 0; i < g_layer.max_windows; i++)
    if (g_layer.slots[i]) free_window(g_layer.slots[i]);
  free(g_layer.slots);
  free(g_layer.cells);
  // Cells name stored texts by index, so the store goes only after the windows and the grid.
  cell_text_reset();
  ScreenLayer fresh = {};
  g_layer = fresh;
}
