#include "index/narrow.h"

#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "index/line_component.h"
#include "index/line_rules.h"
#include "match/order.h"
#include "match/text/fold_search.h"
#include "match/text/last_component.h"
#include "sys/file_io.h"
#include "sys/mapped_file.h"
#include "sys/open_file.h"
#include "sys/process.h"
#include "sys/seams.h"

// A read chunk small enough to stay in a core's own cache, so the search
// reads what the copy from the page cache has just written; 1 MB chunks
// cost a large index more in that copy than the search takes.
enum { READ_CHUNK = 1 << 17, ARENA_BLOCK = 1 << 20, CTRL_Z = 0x1A };

static char* arena_copy(Candidates* c, const char* text, size_t len) {
  if (c->arena.empty() || c->arena_used + len > ARENA_BLOCK) {
    // Lines are at most INDEX_LINE_MAX bytes, so a block always holds one.
    // Not value-initialised: each block would be cleared for nothing.
    c->arena.push_back(std::unique_ptr<char[]>(new char[ARENA_BLOCK]));
    c->arena_used = 0;
  }
  char* dst = c->arena.back().get() + c->arena_used;
  memcpy(dst, text, len);
  c->arena_used += len;
  return dst;
}

// Room for `more` items; 0 when memory runs out.
static int room_for(Candidates* c, size_t more) {
  size_t want = c->items.size() + more;
  // Grown by doubling, as pushes would grow them.
  if (want > c->items.capacity()) c->items.reserve(std::max(want, 2 * c->items.capacity()));
  if (want > c->scores.capacity()) c->scores.reserve(std::max(want, 2 * c->scores.capacity()));
  return 1;
}

// With one_per_name: the line takes the place of the one kept for its name
// when it goes first. All lines of one name score alike (the engine scores
// the last component alone), so the bytes decide.
// A copy of the line kept with its score.
static int push_candidate(Candidates* c, const char* text, size_t len, int score) {
  if (!room_for(c, 1)) return 0;
  char* copy = arena_copy(c, text, len);
  if (!copy) return 0;
  c->items.push_back(Line{copy, len});
  c->scores.push_back(score);
  return 1;
}

static int add_for_name(Candidates* c, const char* text, size_t len, int score) {
  std::string_view name = line_last_component(text, len);
  if (name.empty()) return 1;
  uint32_t at = 0;
  auto name_of = [c](uint32_t i) { return line_last_component(c->items[i].text, c->items[i].len); };
  if (!c->names.place(name, name_hash(name), (uint32_t)c->items.size(), name_of, &at)) return 0;
  if (at < c->items.size()) {
    const Line& kept = c->items[at];
    if (line_order(text, len, kept.text, kept.len) >= 0) return 1;
    char* copy = arena_copy(c, text, len);
    if (!copy) return 0;
    c->items[at] = Line{copy, len};
    return 1;
  }
  return push_candidate(c, text, len, score);
}

static int add_candidate(Candidates* c, const char* text, size_t len, int score) {
  // The limit counts what the words leave.
  if (c->words && !path_words_match(c->words, text, len)) return 1;
  if (c->one_per_name) return add_for_name(c, text, len, score);
  if (c->limit && c->items.size() >= c->limit) {
    c->over = 1;
    return 1;
  }
  return push_candidate(c, text, len, score);
}

// Drops the lines the words do not pass.
static void keep_worded(Candidates* c, const PathWords* words) {
  size_t kept = 0;
  for (size_t i = 0; i < c->items.size(); i++) {
    if (!path_words_match(words, c->items[i].text, c->items[i].len)) continue;
    c->items[kept] = c->items[i];
    c->scores[kept++] = c->scores[i];
  }
  c->items.resize(kept);
  c->scores.resize(kept);
}

int candidates_adopt(Candidates* c, Candidates* from) {
  if (from->over) c->over = 1;
  // A set narrowed under the same words has been through them already.
  if (c->words && from->words != c->words) keep_worded(from, c->words);
  if (c->one_per_name) {
    // A part's names are few: each is placed among the others' afresh.
    for (size_t i = 0; i < from->items.size(); i++)
      if (!add_for_name(c, from->items[i].text, from->items[i].len, from->scores[i])) return 0;
    return 1;
  }
  if (!from->arena.empty()) {
    c->arena.insert(c->arena.end(), std::make_move_iterator(from->arena.begin()),
                    std::make_move_iterator(from->arena.end()));
    c->arena_used = from->arena_used;
    from->arena.clear();
  }
  size_t take = from->items.size();
  if (c->limit && c->items.size() + take > c->limit) {
    take = c->limit > c->items.size() ? c->limit - c->items.size() : 0;
    c->over = 1;
  }
  if (!room_for(c, take)) return 0;
  c->items.insert(c->items.end(), from->items.begin(), from->items.begin() + take);
  c->scores.insert(c->scores.end(), from->scores.begin(), from->scores.begin() + take);
  return 1;
}

// The entry a line stands for, as the engine will read it back when the
// line is sent on its own; 0 when the line cannot be a candidate.
static int usable_entry(const char* line, size_t* len) {
  size_t n = index_entry_len(line, *len);
  if (n == 0) return 0;
  *len = n;
  return 1;
}

static int consider_line(Candidates* c, const char* line, size_t len, const EntryPattern* p) {
  if (!usable_entry(line, &len)) return 1;
  int score = entry_score(p, line, len);
  if (!entry_score_matches(score)) return 1;
  return add_candidate(c, line, len, score);
}

// 1 when the key occurs in the line's last component, the only place the
// engine looks; a cheap test before the engine's rule decides.
static int key_in_last_component(const char* line, size_t len, const EntryPattern* p) {
  size_t start = last_component_start(line, len, INDEX_SEPARATOR);
  size_t comp = len - start;
  if (p->exact) return comp == p->key_len || (comp == p->key_len + 1 && line[len - 1] == '\r');
  return fold_search(line + start, comp, 0, p->key, p->key_len) < comp;
}

static int every_line(Candidates* c, const char* data, size_t len, const EntryPattern* p) {
  size_t pos = 0;
  while (pos < len && !c->over) {
    const char* lf = (const char*)memchr(data + pos, '\n', len - pos);
    size_t end = lf ? (size_t)(lf - data) : len;
    if (!consider_line(c, data + pos, end - pos, p)) return 0;
    pos = end + 1;
  }
  return 1;
}

int narrow_buffer(Candidates* c, const char* data, size_t len, const EntryPattern* p) {
  if (!p->key) return 1;
  if (p->all || p->key_len == 0) return every_line(c, data, len, p);
  // Only a place in a line's last component can make the line a candidate;
  // a key with a line feed is in no line at all, and goes the plain way.
  size_t (*search)(const char*, size_t, size_t, const char*, size_t) =
      memchr(p->key, '\n', p->key_len) || memchr(p->key, '\\', p->key_len)
          ? fold_search
          : fold_search_last_component;
  size_t pos = 0;
  while (pos < len && !c->over) {
    size_t hit = search(data, len, pos, p->key, p->key_len);
    if (hit >= len) break;
    const char* back = (const char*)memrchr(data + pos, '\n', hit - pos);
    size_t start = back ? (size_t)(back - data) + 1 : pos;
    const char* lf = (const char*)memchr(data + hit, '\n', len - hit);
    size_t end = lf ? (size_t)(lf - data) : len;
    if (key_in_last_component(data + start, end - start, p) &&
        !consider_line(c, data + start, end - start, p))
      return 0;
    pos = end + 1;
  }
  return 1;
}

// Reads what comes next onto the end of the buffer.
static int read_more(int fd, Bytes* b, int* eof, SysError* err) {
  size_t cap = b->capacity(), len = b->size();
  size_t more = cap == 0 ? (size_t)READ_CHUNK : cap - len < READ_CHUNK / 2 ? cap : 0;
  if (more && !b->try_reserve(more)) return sys_fail(err, ENOMEM, "cannot read");
  ssize_t n;
  do n = read(fd, b->data() + len, b->capacity() - len);
  while (n < 0 && errno == EINTR);
  if (n < 0) return sys_fail(err, errno, "cannot read");
  *eof = n == 0;
  b->set_size(len + (size_t)n);
  return 1;
}

// Narrows a run of whole lines; running out of memory is a failed read.
static int narrow_run(Candidates* c, const char* data, size_t len, const EntryPattern* p, SysError* err) {
  return narrow_buffer(c, data, len, p) || sys_fail(err, ENOMEM, "cannot read");
}

// A line longer than a chunk is no entry (those are at most INDEX_LINE_MAX
// bytes): what is held of it goes, so that a file without line feeds
// costs no more memory than one with them. Returns 1: skip to the next LF.
static int forget_long_line(Bytes* b, int skipping) {
  if (b->size() < READ_CHUNK) return skipping;
  b->clear();
  return 1;
}

// Reads in chunks that stay in the cache and narrows each run of whole
// lines as it comes; a line cut by a chunk's end waits for the next.
static int narrow_fd(Candidates* c, int fd, const EntryPattern* p, SysError* err) {
  Bytes b;
  int eof = 0, ok = 1, skipping = 0;
  while (ok && !eof && !c->over) {
    if (!(ok = read_more(fd, &b, &eof, err))) break;
    size_t whole = b.size();
    if (!eof) {
      const char* lf = (const char*)memrchr(b.data(), '\n', b.size());
      whole = lf ? (size_t)(lf - b.data()) + 1 : 0;
    } else if (whole > 0 && b[whole - 1] == CTRL_Z) {
      whole--;  // a Ctrl-Z as the file's very last byte is no part of it
    }
    if (whole == 0) {
      skipping = forget_long_line(&b, skipping);
      continue;
    }
    if (skipping) {
      // The rest of a line too long to be an entry, up to its line feed.
      const char* lf = (const char*)memchr(b.data(), '\n', whole);
      size_t rest = lf ? (size_t)(lf - b.data()) + 1 : whole;
      memmove(b.data(), b.data() + rest, b.size() - rest);
      b.set_size(b.size() - rest), whole -= rest, skipping = !lf;
    }
    ok = narrow_run(c, b.data(), whole, p, err);
    memmove(b.data(), b.data() + whole, b.size() - whole);
    b.set_size(b.size() - whole);
  }
  return ok;
}

// The index is mapped rather than read: the kernel's copy out of the page
// cache was most of a large lookup. A large one is narrowed in parts, one
// thread each, as many as there are CPUs to run them up to eight (more did
// not go faster at 1,000,000 lines on 15 cores: memory is the limit then);
// with two or fewer, one thread, as a second only takes turns with the
// shell's own work. Part k holds the lines that start in
// [size / parts * k, size / parts * (k + 1)).
enum { PART_MIN = 4 << 20, PARTS_MAX = 8 };

struct NarrowPart {
  const char* data;
  size_t size, begin, end;
  const EntryPattern* pattern;
  Candidates own;
  int ok, cut_short;
};

// Where the first line that starts at or after `at` begins.
static size_t line_start(const char* data, size_t size, size_t at) {
  if (at == 0 || at >= size) return at >= size ? size : 0;
  const char* lf = (const char*)memchr(data + at - 1, '\n', size - at + 1);
  return lf ? (size_t)(lf - data) + 1 : size;
}

static void narrow_mapped_part(void* arg) {
  NarrowPart* part = (NarrowPart*)arg;
  if (part->begin == 0 && g_seams.narrow_mapped) g_seams.narrow_mapped();
  size_t from = line_start(part->data, part->size, part->begin);
  size_t to = line_start(part->data, part->size, part->end);
  // A Ctrl-Z as the file's very last byte is no part of it.
  if (to == part->size && to > from && part->data[to - 1] == CTRL_Z) to--;
  part->ok = narrow_buffer(&part->own, part->data + from, to - from, part->pattern);
}

static void* run_part(void* arg) {
  NarrowPart* part = (NarrowPart*)arg;
  part->cut_short = !run_map_guarded(narrow_mapped_part, part);
  return NULL;
}

static int parts_for(off_t size) {
  int cpus = usable_cpus();
  if (cpus <= 2 || size < 2 * PART_MIN) return 1;
  off_t parts = size / PART_MIN;
  if (parts > cpus) parts = cpus;
  return parts > PARTS_MAX ? PARTS_MAX : (int)parts;
}

// 1 when narrowed, 0 when memory ran out, -1 when the file was cut short
// while mapped (nothing is added then).
static int narrow_mapped(Candidates* c, const char* data, size_t size, const EntryPattern* p) {
  int parts = parts_for((off_t)size);
  NarrowPart part[PARTS_MAX];
  pthread_t thread[PARTS_MAX];
  int started[PARTS_MAX];
  for (int k = 0; k < parts; k++) {
    part[k].data = data;
    part[k].size = size;
    part[k].begin = size / parts * k;
    part[k].end = k + 1 < parts ? size / parts * (k + 1) : size;
    part[k].pattern = p;
    part[k].own.limit = c->limit;
    part[k].own.words = c->words;
    part[k].own.one_per_name = c->one_per_name;
    part[k].ok = 1;
    part[k].cut_short = 0;
  }
  // Part 0 is this thread's own; a thread that cannot start is run here.
  for (int k = 1; k < parts; k++) started[k] = pthread_create(&thread[k], NULL, run_part, &part[k]) == 0;
  run_part(&part[0]);
  for (int k = 1; k < parts; k++) {
    if (started[k]) pthread_join(thread[k], NULL);
    else run_part(&part[k]);
  }
  int result = 1;
  for (int k = 0; k < parts; k++) {
    if (part[k].cut_short) result = -1;
    else if (!part[k].ok && result == 1) result = 0;
  }
  for (int k = 0; k < parts; k++) {
    if (result == 1 && !candidates_adopt(c, &part[k].own)) result = 0;
  }
  return result;
}

int narrow_file(Candidates* c, const char* path, const EntryPattern* p, int* existed, SysError* err) {
  *existed = 0;
  struct stat st;
  SysError open_err = {0, NULL};
  UniqueFd fd = open_file(path, FILE_READ, &st, &open_err);
  if (!fd.valid())
    return open_err.code == ENOENT || open_err.code == ENOTDIR || sys_fail_why(err, open_err.code, open_err.step, open_err.why);
  *existed = 1;
  int r = -1;
  // A file whose size says nothing (some of /proc) is read as a stream.
  MappedFile m;
  if (p->key && !c->over && st.st_size > 0 && map_file(fd.get(), (size_t)st.st_size, &m, NULL)) {
    r = narrow_mapped(c, m.data, m.len, p);
    m.reset();
    if (r == 0) sys_fail(err, ENOMEM, "cannot read");
  }
  // Cut short by another program while mapped: what the file holds now is read.
  return r >= 0 ? r : lseek(fd.get(), 0, SEEK_SET) == 0 ? narrow_fd(c, fd.get(), p, err) : sys_fail(err, errno, "cannot read");
}

void candidates_rank(Candidates* c) {
  size_t n = c->items.size();
  if (n < 2) return;
  struct Ranked {
    Line line;
    int score;
  };
  std::vector<Ranked> order;
  order.reserve(n);
  for (size_t i = 0; i < n; i++) order.push_back(Ranked{c->items[i], c->scores[i]});
  // A merge sort, as the ranks tie often and each tie costs a memcmp: fewer
  // comparisons than std::sort (its buffer taken without aborting).
  std::stable_sort(order.begin(), order.end(), [](const Ranked& a, const Ranked& b) {
    return compare_ranked(a.score, a.line.text, a.line.len, b.score, b.line.text, b.line.len) < 0;
  });
  // Equal lines score alike, so duplicates lie side by side.
  size_t kept = 0;
  for (const Ranked& r : order) {
    if (kept > 0 && c->items[kept - 1].len == r.line.len &&
        memcmp(c->items[kept - 1].text, r.line.text, r.line.len) == 0)
      continue;
    c->items[kept] = r.line;
    c->scores[kept++] = r.score;
  }
  c->items.resize(kept);
  c->scores.resize(kept);
}
