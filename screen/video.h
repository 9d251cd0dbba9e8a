// The screen library (v_): text written straight onto the grid, over any
// window.
#ifndef VORLIX_SCREEN_VIDEO_H
#define VORLIX_SCREEN_VIDEO_H

void v_gotoxy(int x, int y);
void v_attrib(int attr);
void v_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

#endif
