#include "tool/index_rewrite.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "index/names_sidecar.h"
#include "index/visits.h"
#include "sys/file_edit.h"
#include "sys/memory.h"
#include "tool/say.h"

static int merged_contents(FileEdit* e, VisitsTaken* t, int (*change)(LineList*, void*), void* ctx,
                           char** out, size_t* out_len) {
  LineList lines;
  int ok = line_list_split(&lines, e->data, e->len) && line_list_split(&lines, t->data, t->len);
  if (ok && change) ok = change(&lines, ctx);
  if (ok) {
    line_list_sort_unique(&lines);
    *out = line_list_join(&lines, out_len);
    ok = *out != NULL;
  }
  return ok;
}

int rewrite_index_until(Context* cx, int (*change)(LineList*, void*), void* ctx,
                        volatile sig_atomic_t* stop) {
  FileEdit e;
  SysError err = {0, NULL};
  // With `stop`, the wait for the lock ends once *stop is set (a scan's
  // Ctrl+C), so that a command told to stop never writes after all.
  if (!file_edit_begin(&e, cx->index, 0600, LockWait{0, stop}, NULL, &err)) {
    if (!(stop && *stop)) say_failure(&err, cx->index, "; it is unchanged");
    return 0;
  }
  VisitsTaken t = {NULL, 0, {0}, -1};
  SysError why = {0, NULL};
  // A visits file that cannot be taken is left as it is, and the index is
  // still written: a rescan is how the user repairs things.
  if (!cx->visits_refused && !visits_take(cx->visits, &t, &why)) {
    say_failure(&why, cx->visits, "; it is left as it is, and the index is written without it");
    cx->visits_refused = 1;
  }
  char* data = NULL;
  size_t len = 0;
  int ok = merged_contents(&e, &t, change, ctx, &data, &len);
  if (!ok) say("out of memory; the index is unchanged");
  // Told to stop while the lock was waited for or the lines merged: nothing is written.
  if (ok && stop && *stop) {
    ok = 0;
  } else if (ok && !(ok = file_edit_commit(&e, data, len, &err))) {
    say_failure(&err, e.target, "; it is unchanged");
  }
  if (ok) names_sidecar_write(e.target, data, len);
  if (ok)
    visits_fold_done(&t);
  else
    visits_fold_undo(cx->visits, &t);
  free(data);
  file_edit_end(&e);
  return ok;
}

int rewrite_index(Context* cx, int (*change)(LineList*, void*), void* ctx) {
  return rewrite_index_until(cx, change, ctx, NULL);
}

// A line written with CR LF is the same entry as one without.
static int is_gone(const Line* line, void* ctx) {
  const LineList* gone = (const LineList*)ctx;
  Line key = {line->text, line_without_cr(line->text, line->len)};
  return std::binary_search(gone->begin(), gone->end(), key, line_less);
}

static int drop_gone(LineList* lines, void* ctx) {
  line_list_filter(lines, is_gone, ctx);
  return 1;
}

int prune_index(Context* cx, const Line* gone, size_t count) {
  LineList sorted;
  if (!reserve_more(&sorted, count)) {
    say("out of memory; the index is unchanged");
    return 0;
  }
  sorted.assign(gone, gone + count);
  std::sort(sorted.begin(), sorted.end(), line_less);
  return rewrite_index(cx, drop_gone, &sorted);
}
