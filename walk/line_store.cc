#include "walk/line_store.h"

#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

// Mapped rather than allocated: pages never written cost nothing, and each
// chunk goes back to the system as soon as it is copied out.
enum { CHUNK_BYTES = 1 << 20 };

static LineChunk* chunk_new(void) {
  void* mem = mmap(NULL, CHUNK_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) return NULL;
  LineChunk* chunk = (LineChunk*)mem;
  chunk->next = NULL;
  chunk->used = 0;
  chunk->cap = CHUNK_BYTES - sizeof(LineChunk);
  chunk->data = (char*)(chunk + 1);
  return chunk;
}

char* line_store_reserve(LineStore* store, size_t len) {
  LineChunk* last = store->last;
  if (!last || last->cap - last->used < len) {
    LineChunk* chunk = chunk_new();
    if (!chunk) return NULL;
    if (last) {
      last->next = chunk;
    } else {
      store->first = chunk;
    }
    store->last = last = chunk;
  }
  char* room = last->data + last->used;
  last->used += len;
  store->bytes += len;
  return room;
}

// Lines start with a backslash; a NUL in its place marks one taken back.
void line_store_retract(char* line) {
  line[0] = '\0';
}

// Copies the lines of a chunk that are still wanted; returns the bytes written.
static size_t copy_kept(char* out, const char* data, size_t used) {
  size_t written = 0, i = 0;
  while (i < used) {
    const char* end = (const char*)memchr(data + i, '\n', used - i);
    size_t len = (size_t)(end - (data + i)) + 1;
    if (data[i] != '\0') {
      memcpy(out + written, data + i, len);
      written += len;
    }
    i += len;
  }
  return written;
}

char* line_stores_join(LineStore* stores, int count, int retracted, size_t* len) {
  size_t total = 0;
  for (int s = 0; s < count; s++) total += stores[s].bytes;
  char* out = (char*)malloc(total + 1);
  size_t written = 0;
  for (int s = 0; s < count; s++) {
    for (LineChunk* c = stores[s].first; c;) {
      LineChunk* next = c->next;
      if (out && retracted) {
        written += copy_kept(out + written, c->data, c->used);
      } else if (out) {
        memcpy(out + written, c->data, c->used);
        written += c->used;
      }
      munmap(c, CHUNK_BYTES);
      c = next;
    }
    stores[s] = LineStore{NULL, NULL, 0};
  }
  if (out) out[written] = '\0';
  *len = written;
  return out;
}

void line_store_free(LineStore* store) {
  for (LineChunk* c = store->first; c;) {
    LineChunk* next = c->next;
    munmap(c, CHUNK_BYTES);
    c = next;
  }
  *store = LineStore{NULL, NULL, 0};
}
