#include "chooser/draw.h"

#include <string.h>

#include "screen/video.h"
#include "screen/window.h"

static void draw_blank_row(ChooserState* st, int row) {
  wm_printf(st->win, st->row_format, ' ', st->blank);
  wm_putc_at(st->win, st->inner - 1, row, ' ');
}

static void draw_entry_row(ChooserState* st, const CandidateList* list, int i, int row) {
  const char* path = list->entries[i].path;
  int selected = i == st->sel;
  size_t shift = selected ? (size_t)st->hoff : 0;
  if (selected) wm_attrib(st->win, HIGHLIGHT_ATTR);
  int left = selected && st->hoff != 0 ? (int)LEFT_MARKER : ' ';
  wm_printf(st->win, st->row_format, left, path + shift);
  size_t remaining = strlen(path) - shift;
  int right = remaining > (size_t)(st->inner - 2) ? (int)RIGHT_MARKER : ' ';
  wm_putc_at(st->win, st->inner - 1, row, right);
  if (selected) wm_attrib(st->win, TEXT_ATTR);
}

// How far down the list the highlight stands, set into the top frame line.
static void draw_indicator(const ChooserState* st) {
  v_gotoxy(st->inner - 3, 2);
  v_attrib(FRAME_ATTR);
  v_printf("\xB4%3d%%\xC3", (100 * st->sel) / st->count + 1);
}

void chooser_redraw(ChooserState* st, const CandidateList* list) {
  st->redraw = 0;
  for (int i = st->top; i < st->top + st->page; i++) {
    int row = i - st->top;
    wm_gotoxy(st->win, 0, row);
    if (i < 0 || i >= st->count)
      draw_blank_row(st, row);
    else
      draw_entry_row(st, list, i, row);
  }
  draw_indicator(st);
}
