#include "walk/line_store.h"

#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <algorithm>

// Mapped rather than allocated: pages never written cost nothing, and the
// chunks go back to the system as soon as they are merged out.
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
  store->lines++;
  return room;
}

// Lines start with a backslash; a NUL in its place marks one taken back.
void line_store_retract(char* line) {
  line[0] = '\0';
}

static bool piece_less(const LinePiece& a, const LinePiece& b) {
  int c = memcmp(a.text, b.text, a.len < b.len ? a.len : b.len);
  return c ? c < 0 : a.len < b.len;
}

int line_store_sort(LineStore* store) {
  LinePiece* order = (LinePiece*)malloc(sizeof(LinePiece) * (store->lines + 1));
  if (!order) return 0;
  size_t n = 0;
  for (LineChunk* c = store->first; c; c = c->next) {
    for (size_t i = 0; i < c->used;) {
      const char* at = c->data + i;
      const char* end = (const char*)memchr(at, '\n', c->used - i);
      size_t len = (size_t)(end - at);
      if (at[0] != '\0') order[n++] = LinePiece{at, len};
      i += len + 1;
    }
  }
  std::sort(order, order + n, piece_less);
  store->sorted = order;
  store->sorted_count = n;
  return 1;
}

// The runs still to be merged, as a binary heap by each one's next line.
struct MergeHeap {
  const LinePiece** next;
  const LinePiece** end;
  int count;
};

static void sift_down(MergeHeap* h, int i) {
  for (;;) {
    int least = i, l = 2 * i + 1, r = l + 1;
    if (l < h->count && piece_less(*h->next[l], *h->next[least])) least = l;
    if (r < h->count && piece_less(*h->next[r], *h->next[least])) least = r;
    if (least == i) return;
    std::swap(h->next[i], h->next[least]);
    std::swap(h->end[i], h->end[least]);
    i = least;
  }
}

static size_t merge_into(char* out, LineStore* stores, int count, const LinePiece** next, const LinePiece** end) {
  MergeHeap h = {next, end, 0};
  for (int s = 0; s < count; s++) {
    if (stores[s].sorted_count == 0) continue;
    next[h.count] = stores[s].sorted;
    end[h.count++] = stores[s].sorted + stores[s].sorted_count;
  }
  for (int i = h.count / 2 - 1; i >= 0; i--) sift_down(&h, i);
  size_t written = 0;
  while (h.count > 0) {
    const LinePiece* p = h.next[0];
    memcpy(out + written, p->text, p->len);
    written += p->len;
    out[written++] = '\n';
    if (++h.next[0] == h.end[0]) {
      h.count--;
      h.next[0] = h.next[h.count];
      h.end[0] = h.end[h.count];
    }
    sift_down(&h, 0);
  }
  return written;
}

char* line_stores_merge(LineStore* stores, int count, size_t* len) {
  size_t total = 0;
  for (int s = 0; s < count; s++) total += stores[s].bytes;
  char* out = (char*)malloc(total + 1);
  const LinePiece** heads = (const LinePiece**)malloc(sizeof(LinePiece*) * 2 * (count + 1));
  size_t written = 0;
  if (out && heads) {
    written = merge_into(out, stores, count, heads, heads + count + 1);
  } else {
    free(out);
    out = NULL;
  }
  free(heads);
  for (int s = 0; s < count; s++) line_store_free(&stores[s]);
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
  free(store->sorted);
  *store = LineStore{};
}
