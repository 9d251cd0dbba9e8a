#include "chooser/state.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "chooser/chooser.h"
#include "screen/layer.h"
#include "screen/text_locale.h"
#include "screen/window.h"

// Stops at the first NO_MATCH, so the matches must stand ahead of all other entries; one after a
// gap is not counted.
static int count_matches(const CandidateList* list) {
  int count = 0;
  while (count < list->length && list->entries[count].score != NO_MATCH) count++;
  return count;
}

// The geometry a screen of cols x rows gives `matches` entries.
static void set_geometry(ChooserState* st, int cols, int rows, int matches) {
  st->page = rows - 6;
  st->inner = cols - 6;
  snprintf(st->row_format, sizeof st->row_format, "%%c%%-%d.%ds", cols - 8, cols - 8);
  if (st->page > matches) st->page = matches;
}

void chooser_init_state(ChooserState* st, const CandidateList* list, int cols, int rows) {
  st->top = st->sel = st->hoff = 0;
  st->redraw = 1;
  st->count = 0;
  st->win = NULL;
  memset(st->blank, ' ', BLANK_SIZE);
  st->blank[BLANK_SIZE - 1] = '\0';
  st->count = count_matches(list);
  set_geometry(st, cols, rows, st->count);
  st->native = 0;
  st->style = TextStyle{0, 0};
  st->matches = st->count;
  st->shown = NULL;
  st->cells = NULL;
  filter_init(&st->filter, 0);
}

int chooser_init_native(ChooserState* st, const CandidateList* list, int cols, int rows,
                        TextStyle style) {
  chooser_init_state(st, list, cols, rows);
  st->native = 1;
  st->style = style;
  st->filter.utf8 = style.utf8;
  st->shown = (int*)malloc(sizeof(int) * (size_t)(st->matches > 0 ? st->matches : 1));
  // A row's cells, or a frame line's with its corners.
  st->cells = (ScreenCell*)malloc(sizeof(ScreenCell) * (size_t)(st->inner > 0 ? st->inner + 2 : 3));
  if (!st->shown || !st->cells) {
    chooser_release_state(st);
    return 0;
  }
  for (int i = 0; i < st->matches; i++) st->shown[i] = i;
  return 1;
}

void chooser_release_state(ChooserState* st) {
  filter_release(&st->filter);
  free(st->shown);
  free(st->cells);
  st->shown = NULL;
  st->cells = NULL;
}

static int open_window(ChooserState* st, int cols) {
  st->win = wm_create(3, 3, cols - 4, st->page + 2, 1, FRAME_ATTR, TEXT_ATTR);
  if (!st->win) return 0;
  // A narrow window gets its title with the indicator at every redraw.
  int own_title = st->native && cols <= NARROW_COLS;
  wm_border(st->win, 1, FRAME_ATTR, own_title ? NULL : kTitle, 1, TITLE_ATTR);
  wm_open(st->win);
  return 1;
}

int chooser_setup(ChooserState* st, const CandidateList* list, int cols, int rows, int native) {
  if (!native)
    chooser_init_state(st, list, cols, rows);
  else if (!chooser_init_native(st, list, cols, rows, TextStyle{text_locale_utf8(), 1}))
    return 0;
  if (!open_window(st, cols)) {
    chooser_release_state(st);
    return 0;
  }
  return 1;
}

// The highlighted path scrolled no further than its end needs at the new width.
static void fit_hoff(ChooserState* st, const CandidateList* list) {
  if (st->count <= 0 || st->hoff == 0) return;
  const char* path = list->entries[chooser_entry(st, st->sel)].path;
  int most = text_cells(path, strlen(path), st->style) - (st->inner - 2);
  if (st->hoff > most) st->hoff = most > 0 ? most : 0;
}

// The rules may leave the highlight outside the rows shown; the view then
// moves the least distance that brings it back.
static void keep_in_view(ChooserState* st) {
  if (st->sel < st->top) st->top = st->sel;
  if (st->sel > st->top + st->page - 1) st->top = st->sel - st->page + 1;
}

// vorlix's face: paging never shows rows before the first entry, nor
// blank rows after the last while there are entries to fill them.
static void keep_top_in_list(ChooserState* st) {
  int last_top = st->count - st->page > 0 ? st->count - st->page : 0;
  if (st->top > last_top) st->top = last_top;
  if (st->top < 0) st->top = 0;
}

void chooser_keep_in_view(ChooserState* st) {
  keep_in_view(st);
  if (st->native) keep_top_in_list(st);
}

int chooser_relayout(ChooserState* st, const CandidateList* list, int cols, int rows) {
  if (!st->native || cols < CHOOSER_MIN_COLS || rows < CHOOSER_MIN_ROWS) return 0;
  ScreenCell* cells = (ScreenCell*)malloc(sizeof(ScreenCell) * (size_t)(cols - 6 + 2));
  if (!cells || !screen_resize(cols, rows)) {
    free(cells);
    return 0;
  }
  free(st->cells);
  st->cells = cells;
  set_geometry(st, cols, rows, st->matches);
  chooser_keep_in_view(st);
  fit_hoff(st, list);
  st->redraw = 1;
  return open_window(st, cols) ? 1 : -1;
}
