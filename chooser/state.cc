#include "chooser/state.h"

#include <stdio.h>
#include <string.h>

#include "chooser/chooser.h"
#include "screen/window.h"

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
  snprintf(st->row_format, sizeof st->row_format, "%%c%%-%d.%ds", cols - 8, cols - 8);
  memset(st->blank, ' ', BLANK_SIZE);
  st->blank[BLANK_SIZE - 1] = '\0';
  st->count = count_matches(list);
  if (st->page > st->count) st->page = st->count;
}

int chooser_setup(ChooserState* st, const CandidateList* list, int cols, int rows) {
  chooser_init_state(st, list, cols, rows);
  st->win = wm_create(3, 3, cols - 4, st->page + 2, 1, FRAME_ATTR, TEXT_ATTR);
  if (!st->win) return 0;
  wm_border(st->win, 1, FRAME_ATTR, kTitle, 1, TITLE_ATTR);
  wm_open(st->win);
  return 1;
}
