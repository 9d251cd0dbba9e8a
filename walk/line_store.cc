#include "walk/line_store.h"

#include <string.h>
#include <sys/mman.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "index/line_rules.h"

// Mapped rather than allocated: pages never written cost nothing, and each
// chunk goes back to the system whole when the store is freed.
enum { CHUNK_BYTES = 1 << 20 };
// A line's reference holds its offset in its chunk and its length.
static_assert(CHUNK_BYTES <= 1 << LINE_REF_OFF_BITS, "a chunk's offsets fit a reference");
static_assert(INDEX_LINE_MAX < 1 << LINE_REF_LEN_BITS, "a line's length fits a reference");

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
    store->chunks.push_back(chunk->data);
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

static bool line_before(const Line& a, const Line& b) {
  int c = memcmp(a.text, b.text, a.len < b.len ? a.len : b.len);
  return c ? c < 0 : a.len < b.len;
}

void line_store_sort(LineStore* store) {
  PagedLines order(store->lines);
  size_t n = 0, k = 0;
  for (LineChunk* c = store->first; c; c = c->next, k++) {
    for (size_t i = 0; i < c->used;) {
      const char* at = c->data + i;
      const char* end = (const char*)memchr(at, '\n', c->used - i);
      size_t len = (size_t)(end - at);
      if (at[0] != '\0') order[n++] = line_ref_make(k, i, len);
      i += len + 1;
    }
  }
  order.truncate(n);
  const char* const* chunks = store->chunks.data();
  std::sort(order.data(), order.data() + n,
            [chunks](LineRef a, LineRef b) { return line_before(line_ref_line(a, chunks), line_ref_line(b, chunks)); });
  store->sorted = std::move(order);
}

// One sorted run: its refs, the chunks they count and where those start
// in the merged table.
struct Run {
  const char* const* chunks;
  size_t base;
};

// The runs still to be merged, as a binary heap by each one's next line;
// for each, where its pages were given back up to.
struct MergeHeap {
  const LineRef** next;
  const LineRef** end;
  const LineRef** done;
  const Run** run;
  int count;
};

static Line head(const MergeHeap* h, int i) {
  return line_ref_line(*h->next[i], h->run[i]->chunks);
}

static void sift_down(MergeHeap* h, int i) {
  for (;;) {
    int least = i, l = 2 * i + 1, r = l + 1;
    if (l < h->count && line_before(head(h, l), head(h, least))) least = l;
    if (r < h->count && line_before(head(h, r), head(h, least))) least = r;
    if (least == i) return;
    std::swap(h->next[i], h->next[least]);
    std::swap(h->end[i], h->end[least]);
    std::swap(h->done[i], h->done[least]);
    std::swap(h->run[i], h->run[least]);
    i = least;
  }
}

// One stretch of the key space: in each sorted run, the lines from `next`
// up to `end`, merged into `out`. `done` and `run` have room for one a run.
struct MergePart {
  const LineRef** next;
  const LineRef** end;
  const LineRef** done;
  const Run** run;
  const Run* runs;
  int run_count;
  LineRef* out;
};

// The runs' pages behind the merge go back every this many lines, so that
// the runs and the list they make are not held whole at once.
enum { RELEASE_EVERY = 1 << 12 };

static void merge_part(MergePart* part) {
  MergeHeap h = {part->next, part->end, part->done, part->run, 0};
  for (int r = 0; r < part->run_count; r++) {
    if (part->next[r] == part->end[r]) continue;
    h.next[h.count] = part->next[r];
    h.end[h.count] = part->end[r];
    h.done[h.count] = part->next[r];
    h.run[h.count++] = &part->runs[r];
  }
  for (int i = h.count / 2 - 1; i >= 0; i--) sift_down(&h, i);
  LineRef* out = part->out;
  for (size_t written = 1; h.count > 0; written++) {
    *out++ = line_ref_rebase(*h.next[0], h.run[0]->base);
    if (++h.next[0] == h.end[0]) {
      PagedLines::release(h.done[0], h.end[0]);
      h.count--;
      h.next[0] = h.next[h.count];
      h.end[0] = h.end[h.count];
      h.done[0] = h.done[h.count];
      h.run[0] = h.run[h.count];
    }
    sift_down(&h, 0);
    if (written % RELEASE_EVERY == 0)
      for (int k = 0; k < h.count; k++) h.done[k] = PagedLines::release(h.done[k], h.next[k]);
  }
}

// Below this many lines one thread merges faster than several start.
enum { PARALLEL_MERGE_LINES = 1 << 16 };

// Cuts the runs at `parts` - 1 lines sampled evenly from all of them, so
// that the parts are about equal; row j of `cut` is where part j starts in
// each run, row `parts` where the runs end.
static void cut_runs(const LineStore* stores, int count, int parts, const LineRef** cut) {
  std::vector<Line> samples;
  samples.reserve((size_t)count * parts);
  for (int s = 0; s < count; s++)
    for (int i = 1; i < parts && !stores[s].sorted.empty(); i++)
      samples.push_back(line_ref_line(stores[s].sorted[stores[s].sorted.size() * i / parts], stores[s].chunks.data()));
  std::sort(samples.begin(), samples.end(), line_before);
  size_t n = samples.size();
  for (int s = 0; s < count; s++) {
    const LineRef* begin = stores[s].sorted.begin();
    const LineRef* end = stores[s].sorted.end();
    const char* const* chunks = stores[s].chunks.data();
    auto before = [chunks](LineRef r, const Line& key) { return line_before(line_ref_line(r, chunks), key); };
    cut[s] = begin;
    cut[(size_t)parts * count + s] = end;
    for (int j = 1; j < parts; j++)
      cut[(size_t)j * count + s] = n ? std::lower_bound(begin, end, samples[n * j / parts], before) : end;
  }
}

static size_t part_lines(const LineRef* const* from, const LineRef* const* to, int runs) {
  size_t lines = 0;
  for (int r = 0; r < runs; r++) lines += (size_t)(to[r] - from[r]);
  return lines;
}

// Merges the parts, one thread each (this one among them).
static void merge_parts(std::vector<MergePart>& parts) {
  std::vector<std::thread> others;
  for (size_t i = 1; i < parts.size(); i++) others.emplace_back(merge_part, &parts[i]);
  merge_part(&parts[0]);
  for (std::thread& t : others) t.join();
}

static void merge_all(LineRef* out, LineStore* stores, int count, int threads, const Run* runs) {
  size_t lines = 0;
  for (int s = 0; s < count; s++) lines += stores[s].sorted.size();
  int n = lines < PARALLEL_MERGE_LINES || threads < 1 ? 1 : threads;
  size_t row = (size_t)count + 1;
  std::vector<const LineRef*> cut(row * (n + 1)), heads(row * 3 * n);
  std::vector<const Run*> run_heads(row * n);
  std::vector<MergePart> parts((size_t)n);
  cut_runs(stores, count, n, cut.data());
  LineRef* at = out;
  for (int j = 0; j < n; j++) {
    const LineRef** mine = &heads[row * 3 * j];
    parts[j] = MergePart{mine, mine + row, mine + 2 * row, &run_heads[row * j], runs, count, at};
    memcpy(parts[j].next, &cut[(size_t)j * count], sizeof(LineRef*) * count);
    memcpy(parts[j].end, &cut[(size_t)(j + 1) * count], sizeof(LineRef*) * count);
    at += part_lines(parts[j].next, parts[j].end, count);
  }
  merge_parts(parts);
}

void line_stores_merge(LineStore* stores, int count, int threads, PagedLines* out,
                       std::vector<const char*>* chunks) {
  size_t total = 0;
  std::vector<Run> runs((size_t)count);
  chunks->clear();
  for (int s = 0; s < count; s++) {
    total += stores[s].sorted.size();
    runs[(size_t)s] = Run{stores[s].chunks.data(), chunks->size()};
    chunks->insert(chunks->end(), stores[s].chunks.begin(), stores[s].chunks.end());
  }
  *out = PagedLines(total);
  merge_all(out->data(), stores, count, threads, runs.data());
  // The text stays where it is: the lines point into it.
  for (int s = 0; s < count; s++) stores[s].sorted = PagedLines();
}

LineStore::LineStore(LineStore&& other) noexcept
    : first(std::exchange(other.first, nullptr)), last(std::exchange(other.last, nullptr)),
      bytes(std::exchange(other.bytes, 0)), lines(std::exchange(other.lines, 0)), chunks(std::move(other.chunks)),
      sorted(std::move(other.sorted)) {}

LineStore& LineStore::operator=(LineStore&& other) noexcept {
  LineStore taken(std::move(other));  // goes with what this held
  std::swap(first, taken.first);
  std::swap(last, taken.last);
  std::swap(bytes, taken.bytes);
  std::swap(lines, taken.lines);
  std::swap(chunks, taken.chunks);
  std::swap(sorted, taken.sorted);
  return *this;
}

LineStore::~LineStore() {
  for (LineChunk* c = first; c;) {
    LineChunk* next = c->next;
    munmap(c, CHUNK_BYTES);
    c = next;
  }
}
