// The index lines one walking thread writes, in chunks that never move, so
// that a queued directory can point at its own line until it is read.
#ifndef VORLIX_WALK_LINE_STORE_H
#define VORLIX_WALK_LINE_STORE_H

#include <stddef.h>

struct LineChunk {
  LineChunk* next;
  size_t used;
  size_t cap;
  char* data;
};

struct LineStore {
  LineChunk* first;
  LineChunk* last;
  size_t bytes;  // all lines, line feeds included
};

// Room for `len` bytes in one piece, counted as used; NULL when memory runs out.
char* line_store_reserve(LineStore* store, size_t len);

// Takes a written line back out: it is left out when the stores are joined.
void line_store_retract(char* line);

// Every line of every store, each ended by LF, in one heap buffer; the
// stores are emptied (their chunks released as they are copied). NULL when
// memory runs out, and then the stores are still emptied.
char* line_stores_join(LineStore* stores, int count, int retracted, size_t* len);
void line_store_free(LineStore* store);

#endif
