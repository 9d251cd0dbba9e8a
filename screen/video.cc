#include "screen/video.h"

#include <stdarg.h>
#include <stdio.h>

#include "screen/format.h"
#include "screen/layer.h"

void v_gotoxy(int x, int y) {
  if (x < 0 || y < 0 || x >= g_layer.cols || y >= g_layer.rows) return;
  g_layer.vx = x;
  g_layer.vy = y;
}

void v_attrib(int attr) { g_layer.vattr = (unsigned char)attr; }

// Writes straight onto the screen, over any window, leaving windows' own
// contents alone. Text past the last row is dropped.
void v_printf(const char* fmt, ...) {
  if (!screen_grid_ready()) return;
  char small[256], *text;
  va_list ap;
  va_start(ap, fmt);
  int n = format_text(small, sizeof small, &text, fmt, ap);
  va_end(ap);
  for (int i = 0; i < n && g_layer.vy < g_layer.rows; i++) {
    screen_put(g_layer.vx, g_layer.vy, (unsigned char)text[i], g_layer.vattr);
    if (++g_layer.vx >= g_layer.cols) {
      g_layer.vx = 0;
      g_layer.vy++;
    }
  }
  format_release(small, text);
}
