/*
 * Draws windows on the screen grid through two cell buffers for each window: one holds the
 * window's own picture, frame included, the other the screen cells it covers while open. Drawing
 * calls change the picture and, while the window is open, the grid with it, so a closed window can
 * be filled first and shown by wm_open. Opening saves the covered cells and closing puts them
 * back, so overlapping windows must be closed in the reverse order of opening, or old cells come
 * back over a window still open. Slots, the count of open windows and the failure reason are
 * shared in g_layer.
 */
#include "screen/window.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "screen/format.h"
#include "screen/layer.h"

// Bounds each side of the text area, so that with a frame a rectangle has at most 10002 x 10002
// cells and its cell indexes still fit an int.
enum { MAX_WINDOW_SIDE = 10000 };

// The tees are named for the side of the title they stand on, not for their shape.
struct FrameGlyphs {
  unsigned char tl, tr, bl, br, horiz, vert, tee_left, tee_right;
};

static const FrameGlyphs kFrames[] = {
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xB4, 0xC3},  // single
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xB5, 0xC6},  // double
};

// Both ends count: x0 = 10 and x1 = 19 make 10 text columns, and 12 cells with a border, which is
// 0 or 1.
static int rect_width(const WmWindow* w) { return w->x1 - w->x0 + 1 + 2 * w->border; }
static int rect_height(const WmWindow* w) { return w->y1 - w->y0 + 1 + 2 * w->border; }
static int text_width(const WmWindow* w) { return w->x1 - w->x0 + 1; }
static int text_height(const WmWindow* w) { return w->y1 - w->y0 + 1; }

// Sets a cell of the window's rectangle (frame coordinates) and, while the
// window is open, the screen cell under it.
static void rect_put_cell(WmWindow* w, int rx, int ry, ScreenCell c) {
  // Cells lie row by row. Nothing is checked here, so callers must keep rx and ry inside the
  // rectangle.
  w->cells[ry * rect_width(w) + rx] = c;
  if (w->is_open) screen_put_cell(w->x0 - w->border + rx, w->y0 - w->border + ry, c);
}

static void rect_put(WmWindow* w, int rx, int ry, unsigned char ch, unsigned char attr) {
  rect_put_cell(w, rx, ry, ScreenCell{ch, attr, 0});
}

static void text_put(WmWindow* w, int x, int y, unsigned char ch, unsigned char attr) {
  rect_put(w, x + w->border, y + w->border, ch, attr);
}

// Needs a window with a border, else it would overwrite text; both callers check that. The loops
// leave out the corners, which are set last.
static void draw_frame(WmWindow* w, const FrameGlyphs* g, unsigned char attr) {
  int W = rect_width(w), H = rect_height(w);
  for (int x = 1; x < W - 1; x++) {
    rect_put(w, x, 0, g->horiz, attr);
    rect_put(w, x, H - 1, g->horiz, attr);
  }
  for (int y = 1; y < H - 1; y++) {
    rect_put(w, 0, y, g->vert, attr);
    rect_put(w, W - 1, y, g->vert, attr);
  }
  rect_put(w, 0, 0, g->tl, attr);
  rect_put(w, W - 1, 0, g->tr, attr);
  rect_put(w, 0, H - 1, g->bl, attr);
  rect_put(w, W - 1, H - 1, g->br, attr);
}

// Any type but 2 gives the single frame.
static const FrameGlyphs* frame_glyphs(int frame) { return &kFrames[frame == 2 ? 1 : 0]; }

static int free_slot(void) {
  for (int i = 0; i < g_layer.max_windows; i++)
    if (!g_layer.slots[i]) return i;
  return -1;
}

// Returns a closed window with its cursor at 0, 0, or NULL. The cells are still unset, so
// wm_create must fill the whole rectangle.
static WmWindow* new_window(int x0, int y0, int x1, int y1, int frame) {
  WmWindow* w = (WmWindow*)calloc(1, sizeof(WmWindow));
  if (!w) return NULL;
  w->x0 = x0, w->y0 = y0, w->x1 = x1, w->y1 = y1;
  // Must be set before the area is computed, since the rectangle's sides depend on it.
  w->border = frame != 0;
  size_t area = (size_t)rect_width(w) * (size_t)rect_height(w);
  w->cells = (ScreenCell*)malloc(area * sizeof(ScreenCell));
  w->beneath = (ScreenCell*)malloc(area * sizeof(ScreenCell));
  // free takes NULL, so one branch serves whichever allocation failed.
  if (!w->cells || !w->beneath) {
    free(w->cells);
    free(w->beneath);
    free(w);
    return NULL;
  }
  return w;
}

static int window_shape_ok(int x0, int y0, int x1, int y1) {
  if (x1 < x0 || y1 < y0) return 0;
  return (long)x1 - x0 < MAX_WINDOW_SIDE && (long)y1 - y0 < MAX_WINDOW_SIDE;
}

static WmWindow* create_failed(const char* reason) {
  g_layer.failure = reason;
  return NULL;
}

// The shape and the slot are checked before the terminal is taken, so a refused window leaves it
// alone. The window enters its slot only when it is fully drawn, and it stays closed until
// wm_open.
WmWindow* wm_create(int x0, int y0, int x1, int y1, int frame, int frame_attr, int text_attr) {
  g_layer.failure = NULL;
  if (!g_layer.started) return NULL;
  int slot = free_slot();
  if (!window_shape_ok(x0, y0, x1, y1)) return create_failed("the window does not fit");
  if (slot < 0) return create_failed("no window slot is free");
  if (!screen_grid_ready() || !screen_take_terminal()) return NULL;
  WmWindow* w = new_window(x0, y0, x1, y1, frame);
  if (!w) return create_failed("out of memory");
  w->frame_attr = (unsigned char)frame_attr;
  w->text_attr = w->attr = (unsigned char)text_attr;
  for (int y = 0; y < text_height(w); y++)
    for (int x = 0; x < text_width(w); x++) text_put(w, x, y, ' ', w->text_attr);
  if (w->border) draw_frame(w, frame_glyphs(frame), w->frame_attr);
  g_layer.slots[slot] = w;
  return w;
}

// Title placement on the top line, W cells wide including both corners.
static void draw_title(WmWindow* w, const FrameGlyphs* g, unsigned char frame_attr,
                       const char* title, int with_tees, unsigned char title_attr) {
  int W = rect_width(w);
  size_t L = strlen(title);
  // The four cells kept free are the corners and the two tees. With W = 20 and a title of 5 bytes,
  // s is 6: tees at 6 and 12, the title at 7 to 11.
  if (W >= 4 && L <= (size_t)(W - 4)) {
    int s = (W - 4 - (int)L) / 2 + 1;
    if (with_tees) {
      rect_put(w, s, 0, g->tee_left, frame_attr);
      rect_put(w, s + (int)L + 1, 0, g->tee_right, frame_attr);
    }
    for (size_t i = 0; i < L; i++) rect_put(w, s + 1 + (int)i, 0, (unsigned char)title[i], title_attr);
    return;
  }
  // A longer title loses its tees and may fill all cells between the corners: at W = 10, 8 bytes
  // fit from cell 1 on and the rest is cut.
  if (W - 2 <= 0) return;
  int cut = (int)L < W - 2 ? (int)L : W - 2;
  int start = (W - 2 - cut) / 2 + 1;
  for (int i = 0; i < cut; i++) rect_put(w, start + i, 0, (unsigned char)title[i], title_attr);
}

// The frame is redrawn first, which wipes an earlier title; a NULL title leaves the line plain.
void wm_border(WmWindow* w, int frame, int frame_attr, const char* title, int title_flag,
               int title_attr) {
  if (!w || !w->border) return;
  const FrameGlyphs* g = frame_glyphs(frame);
  w->frame_attr = (unsigned char)frame_attr;
  draw_frame(w, g, w->frame_attr);
  if (title) draw_title(w, g, w->frame_attr, title, title_flag == 1, (unsigned char)title_attr);
}

// Copies between the window's rectangle and the screen; off-screen cells are skipped.
static void swap_with_screen(WmWindow* w, ScreenCell* save, const ScreenCell* show) {
  int W = rect_width(w), H = rect_height(w);
  int left = w->x0 - w->border, top = w->y0 - w->border;
  for (int ry = 0; ry < H; ry++)
    for (int rx = 0; rx < W; rx++) {
      const ScreenCell* on_screen = screen_cell(left + rx, top + ry);
      if (!on_screen) continue;
      // Must come before the put below, which overwrites the cell.
      if (save) save[ry * W + rx] = *on_screen;
      screen_put_cell(left + rx, top + ry, show[ry * W + rx]);
    }
}

// A second open must do nothing, or the window's own picture would be saved as what lies beneath.
void wm_open(WmWindow* w) {
  if (!w || w->is_open) return;
  swap_with_screen(w, w->beneath, w->cells);
  w->is_open = 1;
  g_layer.open_windows++;
}

void wm_close(WmWindow* w) {
  if (!w || !w->is_open) return;
  // Nothing is saved here, as every drawing call has already kept the window's picture up to date.
  swap_with_screen(w, NULL, w->beneath);
  w->is_open = 0;
  if (--g_layer.open_windows == 0) screen_release_terminal();
}

void wm_gotoxy(WmWindow* w, int x, int y) {
  if (!w || x < 0 || y < 0 || x >= text_width(w) || y >= text_height(w)) return;
  w->cx = x;
  w->cy = y;
}

void wm_attrib(WmWindow* w, int attr) {
  if (w) w->attr = (unsigned char)attr;
}

// Takes the current attribute but neither uses nor moves the cursor.
void wm_putc_at(WmWindow* w, int x, int y, int c) {
  if (!w || x < 0 || y < 0 || x >= text_width(w) || y >= text_height(w)) return;
  text_put(w, x, y, (unsigned char)c, w->attr);
}

// Goes from the top down, so each row is read before it is overwritten. The freed last row gets
// the window's text_attr, not the attribute set by wm_attrib.
static void scroll_text_up(WmWindow* w) {
  int tw = text_width(w), th = text_height(w);
  for (int y = 1; y < th; y++)
    for (int x = 0; x < tw; x++) {
      const ScreenCell c = w->cells[(y + w->border) * rect_width(w) + x + w->border];
      rect_put_cell(w, x + w->border, y - 1 + w->border, c);
    }
  for (int x = 0; x < tw; x++) text_put(w, x, th - 1, ' ', w->text_attr);
}

// Writes one byte as a glyph; a row that is full goes on at the next one.
static void window_emit(WmWindow* w, unsigned char ch) {
  // The wrap waits for the next byte: ten bytes in a 10-column window leave cx at 10, and the
  // eleventh starts the next row. Filling the bottom right cell therefore does not scroll yet.
  if (w->cx >= text_width(w)) {
    w->cx = 0;
    if (++w->cy >= text_height(w)) {
      scroll_text_up(w);
      w->cy = text_height(w) - 1;
    }
  }
  text_put(w, w->cx, w->cy, ch, w->attr);
  w->cx++;
}

void wm_printf(WmWindow* w, const char* fmt, ...) {
  if (!w) return;
  char small[512], *text;
  va_list ap;
  va_start(ap, fmt);
  int n = format_text(small, sizeof small, &text, fmt, ap);
  va_end(ap);
  for (int i = 0; i < n; i++) window_emit(w, (unsigned char)text[i]);
  format_release(small, text);
}

// Clips cell by cell: with x = -3 the first three cells are dropped and cells[3] lands in column
// 0. The cursor stays where it is.
void wm_put_cells(WmWindow* w, int x, int y, const ScreenCell* cells, int n) {
  if (!w || y < 0 || y >= text_height(w)) return;
  for (int i = 0; i < n; i++)
    if (x + i >= 0 && x + i < text_width(w)) rect_put_cell(w, x + i + w->border, y + w->border, cells[i]);
}

// Corners can be overwritten too, and a later wm_border draws over these cells.
void wm_put_frame_cells(WmWindow* w, int x, int bottom, const ScreenCell* cells, int n) {
  if (!w || !w->border) return;
  int ry = bottom ? rect_height(w) - 1 : 0;
  for (int i = 0; i < n; i++)
    if (x + i >= 0 && x + i < rect_width(w)) rect_put_cell(w, x + i, ry, cells[i]);
}
