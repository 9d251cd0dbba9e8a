/*
 * Compacts the tail of the worker's stack in place, dropping queued children the ignore rules
 * exclude and passing the directory's rules on to those that stay.
 */
#include "walk/walker_ignore.h"

size_t walker_leave_out_ignored(WalkWorker* w, const WalkItem* dir, int fd, IgnoreSeen seen, size_t first) {
  IgnoreRules r = ignore_rules_below(&w->ignore_frames, &w->walk->ignore, dir->ignore, fd, dir->len, seen);
  if (r.out_of_memory) w->walk->failed.store(1, std::memory_order_relaxed);
  const IgnoreFrame* rules = r.frame;
  if (!rules) return 0;
  size_t kept = first;
  for (size_t i = first; i < w->stack.size(); i++) {
    WalkItem c = w->stack[i];
    if (ignore_rules_leave_out(rules, c.line, c.len, c.name_off, w->path)) {
      line_store_retract((char*)c.line);
      // The dropped child held a reference on its parent's handle; without this release the
      // descriptor would stay open.
      dir_handle_release(c.parent);
      continue;
    }
    c.ignore = rules;
    w->stack[kept++] = c;
  }
  size_t dropped = w->stack.size() - kept;
  w->stack.resize(kept);
  w->counts.ignored += dropped;
  return dropped;
}
