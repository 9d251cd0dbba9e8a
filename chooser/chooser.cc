#include "chooser/chooser.h"

#include <stdio.h>

#include "chooser/draw.h"
#include "chooser/navigation.h"
#include "chooser/state.h"
#include "screen/keyboard.h"
#include "screen/layer.h"
#include "screen/pc_keys.h"
#include "screen/window.h"

const char kTitle[] = "Vorlix v2.31";

static const char* missing_window_reason(int cols, int rows) {
  if (cols < CHOOSER_MIN_COLS || rows < CHOOSER_MIN_ROWS)
    return "the screen needs at least 9 columns and 7 rows";
  if (!v_size_fits(cols, rows))
    return "the screen is too large (over 32767 columns or rows, or over 4 million cells)";
  return NULL;
}

// Called by vorlix (its face), the engine speaks as vorlix: the user typed
// vorlix and never named the engine.
static int say_no_window(const char* reason, int native) {
  printf("%s: cannot show the list of matches: %s.\n", native ? "vorlix" : "vorlixcmp", reason);
  return 0;
}

// Runs keys until Enter, Space or Esc; returns the code that ended it.
static int key_loop(ChooserState* st, const CandidateList* list) {
  for (;;) {
    if (st->redraw) chooser_redraw(st, list);
    int code = _read_kbd(0, 1, 0);
    if (code == PC_ENTER || code == PC_SPACE || code == PC_ESC) return code;
    if (code != 0) continue;
    int scan = _read_kbd(0, 1, 0);
    if (chooser_vertical_key(st, scan)) continue;
    if (chooser_sideways_key(st, list, scan)) chooser_redraw(st, list);
  }
}

// vorlix's face: typing filters; Enter picks while an entry is shown,
// Space only while the filter is empty; with nothing shown only Esc and
// the filter's keys act. A terminal that changes size gets the window laid
// out for its new size; one too small for it keeps the old layout, painted
// as far as it fits. A window lost for want of memory is a cancel.
static int native_key_loop(ChooserState* st, const CandidateList* list) {
  // The first frame goes out, then the filter folds the paths while it is
  // looked at, so that the first key costs what every other does.
  chooser_redraw(st, list);
  screen_sync();
  filter_prepare(&st->filter, list, st->matches);
  for (;;) {
    if (st->redraw) chooser_redraw(st, list);
    int code = _read_kbd(0, 1, 0);
    if (code == SCREEN_RESIZED) {
      int cols, rows;
      if (screen_query_size(&cols, &rows) && chooser_relayout(st, list, cols, rows) < 0) return PC_ESC;
      continue;
    }
    if (code == PC_ESC) return code;
    if (code == PC_ENTER && st->count > 0) return code;
    if (code == PC_SPACE && st->filter.len == 0) return code;
    if (code != 0) {
      chooser_filter_key(st, list, code);
      continue;
    }
    int scan = _read_kbd(0, 1, 0);
    if (st->count <= 0) continue;
    if (chooser_vertical_key(st, scan)) continue;
    if (chooser_sideways_key(st, list, scan)) chooser_redraw(st, list);
  }
}

static int run(const CandidateList* list, int cols, int rows, char* result, int native) {
  result[0] = '\0';
  const char* reason = missing_window_reason(cols, rows);
  if (reason) return say_no_window(reason, native);
  ChooserState st;
  if (!chooser_setup(&st, list, cols, rows, native)) return say_no_window(wm_failure_reason(), native);
  screen_report_resizes(native);
  int code = native ? native_key_loop(&st, list) : key_loop(&st, list);
  screen_report_resizes(0);
  if (code != PC_ESC) store_result(result, list->entries[chooser_entry(&st, st.sel)].path);
  wm_close(st.win);
  chooser_release_state(&st);
  return 1;
}

int chooser_run(const CandidateList* list, int cols, int rows, char* result) {
  return run(list, cols, rows, result, 0);
}

int chooser_run_native(const CandidateList* list, int cols, int rows, char* result) {
  return run(list, cols, rows, result, 1);
}
