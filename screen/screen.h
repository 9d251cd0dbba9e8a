// The window layer (wm_), the screen library (v_) and the raw keyboard
// read, kept on an in-memory grid of code page 437 cells and mirrored onto
// the terminal. Every call's effect is on the grid when it returns.
#ifndef VORLIX_SCREEN_SCREEN_H
#define VORLIX_SCREEN_SCREEN_H

struct WmWindow;

// Prepares room for `max_windows` windows and records the screen size.
// Draws nothing, does not open the terminal and keeps no grid until
// something is drawn. Returns 0 when its tables
// cannot be allocated.
int wm_init(int max_windows);
void v_dimen(int* cols, int* rows);

// The largest screen the layer keeps a grid for; a window on a larger one
// cannot be made.
enum { SCREEN_MAX_SIDE = 32767, SCREEN_MAX_CELLS = 4000000 };
// 1 when a screen of that size is within those limits.
int v_size_fits(int cols, int rows);
// Releases the windows and tables; gives the terminal back if still held.
void wm_exit(void);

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

void v_gotoxy(int x, int y);
void v_attrib(int attr);
void v_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// One PC key code per call: a character code, or 0 and then a scan code.
// Shows the grid on the terminal before it waits. A terminal that has gone
// away reads as Esc.
int _read_kbd(int echo, int wait, int sig);

// Why the last wm_create gave no window, as a phrase for the user.
const char* wm_failure_reason(void);

#endif
