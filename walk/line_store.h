// The index lines one walking thread writes, in chunks that never move, so
// that a queued directory can point at its own line until it is read.
#ifndef VORLIX_WALK_LINE_STORE_H
#define VORLIX_WALK_LINE_STORE_H

#include <stddef.h>

#include <vector>

#include "index/line_span.h"
#include "walk/paged_lines.h"

struct LineChunk {
  LineChunk* next;
  size_t used;
  size_t cap;
  char* data;
};

// Owns its chunks, which it maps by hand (see line_store.cc): a list of
// mappings rather than a container, as a container's text would move.
struct LineStore {
  LineChunk* first = nullptr;
  LineChunk* last = nullptr;
  size_t bytes = 0;  // all lines, line feeds included
  size_t lines = 0;  // reserved, the retracted ones included
  std::vector<const char*> chunks;  // each chunk's text, in order: what its refs count
  PagedLines sorted;  // after line_store_sort: the kept lines in order, by ref

  LineStore() = default;
  LineStore(LineStore&& other) noexcept;
  LineStore& operator=(LineStore&& other) noexcept;
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;
  ~LineStore();
};

// Room for one line of `len` bytes (its LF included), counted as used; NULL
// when memory runs out.
char* line_store_reserve(LineStore* store, size_t len);

// Takes a written line back out: it is left out when the stores are joined.
void line_store_retract(char* line);

// Puts the lines not taken back in index order (by unsigned bytes, a
// leading part first), so that each walking thread sorts its own at once.
void line_store_sort(LineStore* store);

// The sorted lines of every store merged in order into `out`, by up to
// `threads` threads at once. The lines are not copied: `out` refers to the
// stores' chunks, whose text `chunks` lists for it, and which are to
// outlive both; only each store's sorted list goes.
void line_stores_merge(LineStore* stores, int count, int threads, PagedLines* out,
                       std::vector<const char*>* chunks);

#endif
