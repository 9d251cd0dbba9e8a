// Rewrites the index under its lock, the recorded visits folded in on the
// way: as md, rd and a scan change it, or without directories that are gone.
#ifndef VORLIX_TOOL_INDEX_REWRITE_H
#define VORLIX_TOOL_INDEX_REWRITE_H

#include <stddef.h>

#include <signal.h>

#include "index/line_span.h"
#include "tool/context.h"

// What a rewrite does to the index: the lines `drop` takes go (the
// recorded visits' too), then the lines of `add` (LF after each, a last
// one without it counts) and `add_lines` come in. The result is sorted,
// without duplicates.
struct IndexChange {
  int (*drop)(const Line* line, void* ctx);  // NULL: none goes
  void* drop_ctx;
  const char* add;
  size_t add_len;
  // In line order, without duplicates, over text that outlives the change:
  // a scan's lines as the walk left them, without a copy of their text.
  LineSpan add_lines = LineSpan();
  // Where the lines added are most of the index (their text, `add_bytes`,
  // at least half the old index's size): called once they are written, to
  // give their text back before the names file is made, which is then made
  // from the file written. NULL: they are held until the end.
  void (*release_add)(void* ctx) = nullptr;
  void* release_ctx = nullptr;
  size_t add_bytes = 0;
};

// Rewrites the index as `change` says with the visits folded in, reading
// the index once and copying the runs of lines that stay, so that the
// memory it takes is that of the change, not of the index (an index out of
// order is sorted whole, as rewrite_index does). With `stop` (may be NULL),
// gives up (0, nothing said, nothing changed) when *stop is set while it
// waits for the lock. Returns 1, or 0 after saying why (nothing changed).
int change_index(Context* cx, const IndexChange* change, volatile sig_atomic_t* stop);

// The same, but only when the lock is had without waiting, as a lookup
// writes: where another holds it, 0 with nothing said and nothing changed.
int change_index_at_once(Context* cx, const IndexChange* change);

// Rewrites the index without `gone` (index lines), as a lookup prunes:
// only when the lock is had without waiting, and without the lines whose
// directory, looked at again under the lock, is no longer shown gone.
// Returns 1 with the lines taken out in *pruned; 0 when nothing was
// written (the lock was busy, none was still gone, or the write failed,
// which is said).
int prune_index(Context* cx, const Line* gone, size_t count, LineList* pruned);

// Rewrites the index as `change` makes it over the whole list of lines,
// read into memory, with the visits folded in,
// sorted and without duplicates. `change` may be NULL; it returns 0 when
// memory runs out. Returns 1, or 0 after saying why (nothing changed).
int rewrite_index(Context* cx, int (*change)(LineList* lines, void* ctx), void* ctx);
// The same, but giving up (0, nothing said, nothing changed) when *stop is
// set while it waits for the lock.
int rewrite_index_until(Context* cx, int (*change)(LineList* lines, void* ctx), void* ctx,
                        volatile sig_atomic_t* stop);

#endif
