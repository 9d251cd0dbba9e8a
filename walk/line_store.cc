#include "walk/line_store.h"

#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <thread>

// Mapped rather than allocated: pages never written cost nothing, and each
// chunk goes back to the system whole when the store is freed.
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

// One stretch of the key space: in each sorted run, the lines from `next`
// up to `end`, merged into `out`.
struct MergePart {
  const LinePiece** next;
  const LinePiece** end;
  int runs;
  Line* out;
};

static void merge_part(MergePart* part) {
  MergeHeap h = {part->next, part->end, 0};
  for (int r = 0; r < part->runs; r++) {
    if (part->next[r] == part->end[r]) continue;
    h.next[h.count] = part->next[r];
    h.end[h.count++] = part->end[r];
  }
  for (int i = h.count / 2 - 1; i >= 0; i--) sift_down(&h, i);
  Line* out = part->out;
  while (h.count > 0) {
    const LinePiece* p = h.next[0];
    *out++ = Line{p->text, p->len};
    if (++h.next[0] == h.end[0]) {
      h.count--;
      h.next[0] = h.next[h.count];
      h.end[0] = h.end[h.count];
    }
    sift_down(&h, 0);
  }
}

// Below this many lines one thread merges faster than several start.
enum { PARALLEL_MERGE_LINES = 1 << 16 };

// Cuts the runs at `parts` - 1 lines sampled evenly from all of them, so
// that the parts are about equal; row j of `cut` is where part j starts in
// each run, row `parts` where the runs end.
static int cut_runs(const LineStore* stores, int count, int parts, const LinePiece** cut) {
  LinePiece* samples = (LinePiece*)malloc(sizeof(LinePiece) * ((size_t)count * parts + 1));
  if (!samples) return 0;
  size_t n = 0;
  for (int s = 0; s < count; s++)
    for (int i = 1; i < parts && stores[s].sorted_count; i++)
      samples[n++] = stores[s].sorted[stores[s].sorted_count * i / parts];
  std::sort(samples, samples + n, piece_less);
  for (int s = 0; s < count; s++) {
    const LinePiece* begin = stores[s].sorted;
    const LinePiece* end = begin + stores[s].sorted_count;
    cut[s] = begin;
    cut[(size_t)parts * count + s] = end;
    for (int j = 1; j < parts; j++)
      cut[(size_t)j * count + s] = n ? std::lower_bound(begin, end, samples[n * j / parts], piece_less) : end;
  }
  free(samples);
  return 1;
}

static size_t part_lines(const LinePiece* const* from, const LinePiece* const* to, int runs) {
  size_t lines = 0;
  for (int r = 0; r < runs; r++) lines += (size_t)(to[r] - from[r]);
  return lines;
}

// Merges the parts, one thread each (this one among them).
static void merge_parts(MergePart* parts, int n) {
  std::thread* others = new (std::nothrow) std::thread[n - 1];
  int started = others ? n - 1 : 0;
  for (int i = 0; i < started; i++) others[i] = std::thread(merge_part, &parts[i + 1]);
  merge_part(&parts[0]);
  for (int i = started + 1; i < n; i++) merge_part(&parts[i]);
  for (int i = 0; i < started; i++) others[i].join();
  delete[] others;
}

static int merge_all(Line* out, LineStore* stores, int count, int threads) {
  size_t lines = 0;
  for (int s = 0; s < count; s++) lines += stores[s].sorted_count;
  int n = lines < PARALLEL_MERGE_LINES || threads < 1 ? 1 : threads;
  size_t row = (size_t)count + 1;
  const LinePiece** cut = (const LinePiece**)malloc(sizeof(LinePiece*) * row * (n + 1));
  const LinePiece** heads = (const LinePiece**)malloc(sizeof(LinePiece*) * row * 2 * n);
  MergePart* parts = (MergePart*)malloc(sizeof(MergePart) * n);
  int ok = cut && heads && parts && cut_runs(stores, count, n, cut);
  if (ok) {
    Line* at = out;
    for (int j = 0; j < n; j++) {
      parts[j] = MergePart{heads + row * 2 * j, heads + row * (2 * j + 1), count, at};
      memcpy(parts[j].next, cut + (size_t)j * count, sizeof(LinePiece*) * count);
      memcpy(parts[j].end, cut + (size_t)(j + 1) * count, sizeof(LinePiece*) * count);
      at += part_lines(parts[j].next, parts[j].end, count);
    }
    merge_parts(parts, n);
  }
  free(cut);
  free(heads);
  free(parts);
  return ok;
}

int line_stores_merge(LineStore* stores, int count, int threads, LineList* out) {
  size_t total = 0;
  for (int s = 0; s < count; s++) total += stores[s].sorted_count;
  out->clear();
  out->resize(total);
  int ok = merge_all(out->data(), stores, count, threads);
  if (!ok) out->clear();
  // The text stays where it is: the lines point into it.
  for (int s = 0; s < count; s++) {
    free(stores[s].sorted);
    stores[s].sorted = NULL;
    stores[s].sorted_count = 0;
  }
  return ok;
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
