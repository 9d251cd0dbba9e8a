/*
 * Builds the chooser's state from the screen size and the candidates, then opens its window.
 * chooser_setup picks one of two initializers; the native one runs the plain one first, then adds
 * two heap arrays, which chooser_release_state frees when a later step fails. The window comes
 * last because its height needs the page already capped by the match count.
 */
#include "chooser/state.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "chooser/chooser.h"
#include "screen/text_locale.h"
#include "screen/window.h"

// Stops at the first NO_MATCH, so the matches must stand ahead of all other entries; one after a
// gap is not counted.
static int count_matches(const CandidateList* list) {
  int count = 0;
  while (count < list->length && list->entries[count].score != NO_MATCH) count++;
  return count;
}

void chooser_init_state(ChooserState* st, const CandidateList* list, int cols, int rows) {
  st->top = st->sel = st->hoff = 0;
  st->redraw = 1;
  st->page = rows - 6;
  st->inner = cols - 6;
  st->count = 0;
  st->win = NULL;
  // With 80 columns this builds "%c%-72.72s": one character, then the path padded or cut to 72.
  snprintf(st->row_format, sizeof st->row_format, "%%c%%-%d.%ds", cols - 8, cols - 8);
  memset(st->blank, ' ', BLANK_SIZE);
  st->blank[BLANK_SIZE - 1] = '\0';
  st->count = count_matches(list);
  // On 25 rows page starts as 19; five matches shrink it to 5.
  if (st->page > st->count) st->page = st->count;
  st->native = 0;
  st->style = TextStyle{0, 0};
  st->matches = st->count;
  st->shown = NULL;
  st->cells = NULL;
  st->filter.len = 0;
  st->filter.text[0] = '\0';
}

int chooser_init_native(ChooserState* st, const CandidateList* list, int cols, int rows,
                        TextStyle style) {
  chooser_init_state(st, list, cols, rows);
  st->native = 1;
  st->style = style;
  // At least one element, since malloc(0) may return NULL, which would pass for failure.
  st->shown = (int*)malloc(sizeof(int) * (size_t)(st->matches > 0 ? st->matches : 1));
  st->cells = (ScreenCell*)malloc(sizeof(ScreenCell) * (size_t)(st->inner > 0 ? st->inner : 1));
  if (!st->shown || !st->cells) {
    chooser_release_state(st);
    return 0;
  }
  for (int i = 0; i < st->matches; i++) st->shown[i] = i;
  return 1;
}

void chooser_release_state(ChooserState* st) {
  free(st->shown);
  free(st->cells);
  st->shown = NULL;
  st->cells = NULL;
}

int chooser_setup(ChooserState* st, const CandidateList* list, int cols, int rows, int native) {
  if (!native)
    chooser_init_state(st, list, cols, rows);
  else if (!chooser_init_native(st, list, cols, rows, TextStyle{text_locale_utf8(), 1}))
    return 0;
  st->win = wm_create(3, 3, cols - 4, st->page + 2, 1, FRAME_ATTR, TEXT_ATTR);
  if (!st->win) {
    chooser_release_state(st);
    return 0;
  }
  // A narrow window gets its title with the indicator at every redraw.
  int own_title = native && cols <= NARROW_COLS;
  wm_border(st->win, 1, FRAME_ATTR, own_title ? NULL : kTitle, 1, TITLE_ATTR);
  wm_open(st->win);
  return 1;
}
