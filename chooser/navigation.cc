/*
 * Moves the highlight, the scroll position and the filter in answer to one key at a time, all held
 * in ChooserState. A scan code goes to chooser_vertical_key first, and to chooser_sideways_key
 * when that returns 0; character codes go to chooser_filter_key. Vertical moves and filter changes
 * set redraw and return hoff to 0, while a sideways move reports its change only through the
 * return value.
 */
#include "chooser/navigation.h"

#include <string.h>

#include "chooser/filter.h"
#include "screen/pc_keys.h"
#include "screen/text_layout.h"

// Scrolls once the highlight is within two rows of the top, unless it is near the list's start:
// sel 5 with top 3 gives sel 4, top 2.
static void key_up(ChooserState* st) {
  int s = st->sel, t = st->top;
  st->sel = s - 1;
  if (s - t - 2 <= 0 && s > 2) st->top = t - 1;
}

static void key_down(ChooserState* st) {
  int s = st->sel, t = st->top;
  st->sel = s + 1;
  // Keeps two rows in view below the highlight until the list's end nears: with page 19 and top 0,
  // leaving sel 16 scrolls to top 1.
  if (s - t + 3 >= st->page && s + 3 < st->count) st->top = t + 1;
}

static void key_page_up(ChooserState* st) {
  st->top = st->top - st->page < 0 ? 0 : st->top - st->page;
  st->sel = st->sel - st->page < 0 ? 0 : st->sel - st->page;
}

static void key_page_down(ChooserState* st) {
  if (st->top + st->page < st->count) st->top += st->page;
  st->sel += st->page;
  if (st->sel >= st->count) st->sel = st->count - 1;
  // With 40 entries and page 19, a second PgDn gives top 38, then 36; a two-entry list gives -2.
  // For the native face chooser_keep_in_view then brings top into range.
  if (st->sel + 2 >= st->count && st->top + 2 >= st->count) st->top -= 2;
}

// Applies the rule of a vertical key; 0 when its guard fails.
static int move_vertically(ChooserState* st, int scan) {
  switch (scan) {
    case SCAN_UP:
      if (st->sel - 1 < 0) return 0;
      key_up(st);
      return 1;
    case SCAN_DOWN:
      if (st->sel + 1 >= st->count) return 0;
      key_down(st);
      return 1;
    case SCAN_PGUP: key_page_up(st); return 1;
    case SCAN_PGDN: key_page_down(st); return 1;
    case SCAN_CTRL_END:
    case SCAN_CTRL_PGDN:
      st->top = st->count - st->page;
      st->sel = st->count - 1;
      return 1;
    case SCAN_CTRL_HOME:
    case SCAN_CTRL_PGUP:
      st->top = st->sel = 0;
      return 1;
  }
  return 0;
}

static int is_vertical(int scan) {
  return scan == SCAN_UP || scan == SCAN_DOWN || scan == SCAN_PGUP || scan == SCAN_PGDN ||
         scan == SCAN_CTRL_END || scan == SCAN_CTRL_PGDN || scan == SCAN_CTRL_HOME ||
         scan == SCAN_CTRL_PGUP;
}

int chooser_vertical_key(ChooserState* st, int scan) {
  if (!is_vertical(scan)) return 0;
  if (move_vertically(st, scan)) {
    st->redraw = 1;
    st->hoff = 0;
    chooser_keep_in_view(st);
  }
  // A vertical key at the list's edge still counts as handled, so it is not tried as a sideways
  // key.
  return 1;
}

// vorlix's face counts cells, and moves by whole characters; End puts the
// last character at the right edge, so Right stops there too.
static int sideways_in_cells(ChooserState* st, const char* path, int scan) {
  size_t len = strlen(path);
  int total = text_cells(path, len, st->style);
  int width = st->inner - 2;
  int cut_on_right = total - st->hoff > width;
  switch (scan) {
    case SCAN_HOME: st->hoff = 0; return 1;
    case SCAN_LEFT:
      if (st->hoff <= 0) return 0;
      // Steps to the start of the character covering the cell to the left, so a wide one is not
      // split.
      st->hoff = text_char_start(path, len, st->style, st->hoff - 1);
      return 1;
    case SCAN_RIGHT: {
      if (!cut_on_right) return 0;
      int next = text_char_end(path, len, st->style, st->hoff);
      // Stops where End does: 25 cells in a width of 22 give at most hoff 3.
      st->hoff = next < total - width ? next : total - width;
      return 1;
    }
    case SCAN_END:
      if (!cut_on_right) return 0;
      st->hoff = total - width;
      return 1;
  }
  return 0;
}

int chooser_sideways_key(ChooserState* st, const CandidateList* list, int scan) {
  if (st->native) {
    if (st->count <= 0) return 0;
    // Here sel counts shown entries, so chooser_entry maps it to the list; the other face indexes
    // the list directly.
    return sideways_in_cells(st, list->entries[chooser_entry(st, st->sel)].path, scan);
  }
  size_t length = strlen(list->entries[st->sel].path);
  size_t width = (size_t)(unsigned)(st->inner - 2);
  int cut_on_right = length - (size_t)st->hoff > width;
  switch (scan) {
    case SCAN_HOME: st->hoff = 0; return 1;
    case SCAN_LEFT:
      if (st->hoff <= 0) return 0;
      st->hoff--;
      return 1;
    case SCAN_RIGHT:
      if (!cut_on_right) return 0;
      st->hoff++;
      return 1;
    case SCAN_END:
      if (!cut_on_right) return 0;
      st->hoff = (int)(length - width);
      return 1;
  }
  return 0;
}

int chooser_filter_key(ChooserState* st, const CandidateList* list, int code) {
  if (!st->native) return 0;
  if (code == PC_BACKSPACE || code == PC_DEL) {
    if (!filter_drop_char(&st->filter, st->style.utf8)) return 0;
    st->count = filter_entries(&st->filter, list, st->matches, st->shown);
  } else if (code == PC_CTRL_U) {
    if (!filter_clear(&st->filter)) return 0;
    st->count = filter_entries(&st->filter, list, st->matches, st->shown);
  } else {
    if (!filter_add(&st->filter, code)) return 0;
    st->count = filter_entries(&st->filter, list, st->matches, st->shown);
  }
  // The old sel and top referred to the previous set of shown entries. A key that changes nothing
  // returned earlier and leaves the highlight alone.
  st->sel = st->top = st->hoff = 0;
  st->redraw = 1;
  return 1;
}
