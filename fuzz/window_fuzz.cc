// The window layer under arbitrary screen sizes, window shapes, positions,
// attributes and path bytes, printed with the two formats the chooser
// builds (never an arbitrary format string).
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <locale.h>

#include "screen/grid.h"
#include "screen/headless.h"
#include "screen/layer.h"
#include "screen/text_layout.h"
#include "screen/window.h"
#include "screen/video.h"

// Hands out the fuzz input byte by byte. Once it is used up next() gives 0, so an operation begun
// near the end still gets all its operands.
struct Input {
  const uint8_t* p;
  size_t n;
  int next() {
    if (!n) return 0;
    n--;
    return *p++;
  }
  // Ranges from -40 to 215, so places left of and above the screen come up too.
  int coord() { return next() - 40; }
};

// Reads the input as a small program: two bytes set the screen size, then each operation takes a
// byte for its kind, a byte for one of two window slots, and its own operands.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int utf8_locale = setlocale(LC_CTYPE, "C.UTF-8") != NULL;
  (void)utf8_locale;
  Input in = {data, size};
  int cols = 1 + in.next() % 250, rows = 1 + in.next() % 80;
  screen_use_headless(cols, rows, NULL, 0, NULL);
  wm_init(2);
  WmWindow* wins[2] = {NULL, NULL};
  // Ends for every input, as each pass takes at least the operation byte.
  while (in.n) {
    int op = in.next() % 13, w = in.next() & 1;
    // May be NULL: a slot stays empty until operation 0 fills it, and the other window calls are
    // made regardless.
    WmWindow* win = wins[w];
    switch (op) {
      case 0: {
        int x0 = in.coord(), y0 = in.coord(), x1 = in.coord(), y1 = in.coord();
        int frame = in.next() % 3, fa = in.next(), ta = in.next();
        // A filled slot is kept, even after wm_close, so no window's pointer is overwritten; the
        // operand bytes are consumed either way.
        if (!win) wins[w] = wm_create(x0, y0, x1, y1, frame, fa, ta);
        break;
      }
      case 1: {
        char title[40];
        size_t len = (size_t)in.next() % sizeof title;
        // Values run from 1 to 255, so no early NUL shortens the title; len is at most 39, which
        // leaves room for the terminator.
        for (size_t i = 0; i < len; i++) title[i] = (char)(1 + in.next() % 255);
        title[len] = '\0';
        int fa = in.next(), flag = in.next() & 1, ta = in.next();
        wm_border(win, 1, fa, title, flag, ta);
        break;
      }
      case 2: wm_open(win); break;
      case 3: wm_close(win); break;
      case 4: { int x = in.coord(), y = in.coord(); wm_gotoxy(win, x, y); break; }
      case 5: wm_attrib(win, in.next()); break;
      case 6: {
        // The row format: "%c%-N.Ns" with a width from the screen size.
        char format[32], path[2000];
        // Byte 0 gives -8, byte 11 gives 80 and byte 255 gives 2032.
        int width = in.next() * 8 - 8;
        snprintf(format, sizeof format, "%%c%%-%d.%ds", width, width);
        // At most 255 * 7 = 1785 bytes, so the terminator fits.
        size_t len = (size_t)in.next() * 7 % sizeof path;
        for (size_t i = 0; i < len; i++) path[i] = (char)(1 + in.next() % 255);
        path[len] = '\0';
        wm_printf(win, format, in.next(), path);
        break;
      }
      case 7: {
        int x = in.coord(), y = in.coord();
        wm_putc_at(win, x, y, in.next());
        break;
      }
      case 8: { int x = in.coord(), y = in.coord(); v_gotoxy(x, y); break; }
      case 9: v_attrib(in.next()); break;
      case 10: {
        // The position indicator's format.
        int value = (in.next() << 8 | in.next()) - 1000;
        v_printf("\xB4%3d%%\xC3", value);
        break;
      }
      case 11: {
        // Reading both fields makes the run touch the cell behind any pointer that is not NULL.
        const ScreenCell* c = screen_cell(in.coord(), in.coord());
        if (c && c->attr == 0xFF && c->ch == 0xFF) in.next();
        break;
      }
      case 12: {
        // A path laid out in cells, as vorlix's face draws its rows.
        char path[200];
        ScreenCell cells[300];
        size_t len = (size_t)in.next() % sizeof path;
        // NUL bytes are allowed here, since text_layout is given the length and path gets no
        // terminator.
        for (size_t i = 0; i < len; i++) path[i] = (char)in.next();
        TextStyle style = {in.next() & 1, in.next() & 1};
        // One byte gives a width of at most 255, within the 300 cells.
        int skip = in.next(), width = in.next() % 300, x = in.coord(), y = in.coord();
        text_layout(path, len, style, skip, width, (unsigned char)in.next(), cells);
        wm_put_cells(win, x, y, cells, width);
        wm_put_frame_cells(win, x, in.next() & 1, cells, width);
        break;
      }
    }
  }
  // Pairs with the wm_init at the start of each input, whichever windows the operations left open.
  wm_exit();
  return 0;
}
