// The window layer's windows (wm_): framed rectangles drawn on the grid,
// saving what lies beneath while open. Every call's effect is on the grid
// when it returns.
#ifndef VORLIX_SCREEN_WINDOW_H
#define VORLIX_SCREEN_WINDOW_H

#include "screen/grid.h"

struct WmWindow;

// The text area spans columns x0..x1 and rows y0..y1 of the screen; a frame
// of type 1 (single) or 2 (double) lies one cell outside it, type 0 has none.
// Returns NULL when the window cannot be made (see wm_failure_reason).
WmWindow* wm_create(int x0, int y0, int x1, int y1, int frame, int frame_attr, int text_attr);
// Redraws the frame and centres `title` in its top line; with title_flag 1
// the title stands between tees.
void wm_border(WmWindow* win, int frame, int frame_attr, const char* title, int title_flag,
               int title_attr);
void wm_open(WmWindow* win);
void wm_close(WmWindow* win);
void wm_gotoxy(WmWindow* win, int x, int y);
void wm_attrib(WmWindow* win, int attr);
void wm_printf(WmWindow* win, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void wm_putc_at(WmWindow* win, int x, int y, int c);

// Cells as the text layout makes them, attributes included, from (x, y) of
// the text area on; what falls outside it is dropped.
void wm_put_cells(WmWindow* win, int x, int y, const ScreenCell* cells, int n);
// The same on the frame's top line (bottom 0) or bottom line (bottom 1), x
// counted from the left corner, which is cell 0.
void wm_put_frame_cells(WmWindow* win, int x, int bottom, const ScreenCell* cells, int n);

#endif
