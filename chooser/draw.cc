#include "chooser/draw.h"

#include <stdio.h>
#include <string.h>

#include "chooser/chooser.h"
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

// How far down the list the highlight stands; 0 with nothing shown.
static int percent(const ChooserState* st) { return st->count > 0 ? (100 * st->sel) / st->count + 1 : 0; }

// Set into the top frame line.
static void draw_indicator(const ChooserState* st) {
  v_gotoxy(st->inner - 3, 2);
  v_attrib(FRAME_ATTR);
  v_printf("\xB4%3d%%\xC3", percent(st));
}

static ScreenCell cell(unsigned char ch, unsigned char attr) { return ScreenCell{ch, attr, 0}; }

// vorlix's face: the path in cells, by the text style, markers counting cells.
static void draw_native_row(ChooserState* st, const CandidateList* list, int i, int row) {
  int width = st->inner - 2;
  ScreenCell* cells = st->cells;
  if (i < 0 || i >= st->count) {
    for (int x = 0; x < st->inner; x++) cells[x] = cell(' ', TEXT_ATTR);
    wm_put_cells(st->win, 0, row, cells, st->inner);
    return;
  }
  const char* path = list->entries[chooser_entry(st, i)].path;
  size_t len = strlen(path);
  int selected = i == st->sel;
  int shift = selected ? st->hoff : 0;
  unsigned char attr = selected ? HIGHLIGHT_ATTR : TEXT_ATTR;
  cells[0] = cell(shift > 0 ? (unsigned char)LEFT_MARKER : ' ', attr);
  text_layout(path, len, st->style, shift, width, attr, cells + 1);
  int cut = text_cells(path, len, st->style) - shift > width;
  cells[st->inner - 1] = cell(cut ? (unsigned char)RIGHT_MARKER : ' ', attr);
  wm_put_cells(st->win, 0, row, cells, st->inner);
}

// At NARROW_COLS and below: the indicator at the top line's right end and
// the title, between tees where they fit, in what is left. Where the line
// is short the title goes first, whole (a cut one reads as a fault), then
// the indicator's tees, then its padding; the percent sign stays down to
// the smallest window, where "100%" takes the right corner's cell, the
// indicator keeping its place at the line's right end.
static void draw_narrow_top(ChooserState* st) {
  int room = st->inner;  // the top line between its corners
  ScreenCell* cells = st->cells;
  cells[0] = cell(0xDA, FRAME_ATTR);
  for (int x = 1; x <= room; x++) cells[x] = cell(0xC4, FRAME_ATTR);
  cells[room + 1] = cell(0xBF, FRAME_ATTR);
  char text[16];
  if (room >= 6)
    snprintf(text, sizeof text, "\xB4%3d%%\xC3", percent(st));
  else if (room >= 4)
    snprintf(text, sizeof text, "%3d%%", percent(st));
  else
    snprintf(text, sizeof text, "%d%%", percent(st));
  int n = (int)strlen(text), end = n > room ? room + 1 : room;
  for (int k = 0; k < n; k++) cells[end - n + 1 + k] = cell((unsigned char)text[k], FRAME_ATTR);
  int left = room - n, title = (int)strlen(kTitle);
  int tees = left >= title + 2 ? 1 : 0;
  if (left >= title) {
    int s = 1 + (left - title - 2 * tees) / 2;
    if (tees) cells[s++] = cell(0xB4, FRAME_ATTR);
    for (int k = 0; k < title; k++) cells[s + k] = cell((unsigned char)kTitle[k], TITLE_ATTR);
    if (tees) cells[s + title] = cell(0xC3, FRAME_ATTR);
  }
  wm_put_frame_cells(st->win, 0, 0, cells, room + 2);
}

// The filter in the bottom frame line: after a cell of line, between tees.
// Where the line is short the lead cell goes first, then the tees; a
// filter longer than what is left shows its end after the left marker.
static void draw_filter(ChooserState* st) {
  int room = st->inner;
  ScreenCell* cells = st->cells;
  for (int x = 0; x < room; x++) cells[x] = cell(0xC4, FRAME_ATTR);
  if (st->filter.len > 0) {
    TextStyle style = {st->style.utf8, 0};
    int total = text_cells(st->filter.text, (size_t)st->filter.len, style);
    int lead = total + 3 <= room || room >= 8 ? 1 : 0;
    int tees = total + 2 <= room || room >= 5 ? 2 : 0;
    int width = room - lead - tees;
    int cut = total > width;
    int shown = cut ? width - 1 : total;
    ScreenCell* at = cells + lead;
    if (tees) *at++ = cell(0xB4, FRAME_ATTR);
    if (cut) *at++ = cell(LEFT_MARKER, FRAME_ATTR);
    text_layout(st->filter.text, (size_t)st->filter.len, style, total - shown, shown, TITLE_ATTR, at);
    if (tees) at[shown] = cell(0xC3, FRAME_ATTR);
  }
  wm_put_frame_cells(st->win, 1, 1, cells, room);
}

static void redraw_native(ChooserState* st, const CandidateList* list) {
  for (int i = st->top; i < st->top + st->page; i++) draw_native_row(st, list, i, i - st->top);
  draw_filter(st);
  if (st->inner + 6 <= NARROW_COLS)
    draw_narrow_top(st);
  else
    draw_indicator(st);
}

void chooser_redraw(ChooserState* st, const CandidateList* list) {
  st->redraw = 0;
  if (st->native) {
    redraw_native(st, list);
    return;
  }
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
