#include "index/names_sidecar.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "index/fold_search.h"
#include "index/line_rules.h"
#include "index/lines.h"
#include "match/name_key.h"
#include "sys/mapped_file.h"
#include "sys/process.h"
#include "sys/open_file.h"
#include "sys/path_walk.h"
#include "sys/path.h"
#include "sys/temp_files.h"

static const char kMagic[8] = {'v', 'o', 'r', 'l', 'i', 'x', 'N', 'M'};
enum { CTRL_Z = 0x1A };

int names_sidecar_path(const char* target, char* out, size_t cap) {
  int n = snprintf(out, cap, "%s.names", target);
  return n >= 0 && (size_t)n < cap;
}

// Four lanes, so that a few MB of names cost a fraction of a millisecond.
static uint64_t checksum_of(const char* data, size_t len, uint64_t seed) {
  const uint64_t k = 0x9E3779B97F4A7C15ull;
  uint64_t h[4] = {seed ^ len, seed + k, seed - k, ~seed};
  size_t i = 0;
  for (; i + 32 <= len; i += 32)
    for (int l = 0; l < 4; l++) {
      uint64_t w;
      memcpy(&w, data + i + 8 * l, 8);
      h[l] = (h[l] ^ w) * k;
      h[l] ^= h[l] >> 31;
    }
  for (; i < len; i++) h[0] = (h[0] ^ (unsigned char)data[i]) * k;
  uint64_t out = 0;
  for (int l = 0; l < 4; l++) out = (out ^ h[l]) * k, out ^= out >> 29;
  return out;
}

static size_t pad8(size_t n) { return (n + 7) & ~(size_t)7; }

// What the lookup's narrowing takes as an entry (the rest are never
// candidates): its length without a CR, or 0.
static size_t entry_len(const char* line, size_t len) { return index_entry_len(line, len); }

static size_t last_component(const char* line, size_t n) {
  const char* slash = (const char*)memrchr(line, '\\', n);
  return slash ? (size_t)(slash - line) + 1 : 0;
}

static uint32_t fold_hash(const char* s, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; i++) h = (h ^ fold_ascii_upper((unsigned char)s[i])) * 16777619u;
  return h;
}

namespace {

// The distinct names met so far: an open-addressed table over the folded
// names kept one after another in `names`.
struct NameTable {
  std::vector<uint32_t> slot;  // name number + 1, 0 empty
  std::vector<uint32_t> hash;  // of each name
  std::vector<char> names;
  std::vector<uint32_t> starts;
  size_t mask = 0;
};

int table_grow(NameTable* t) {
  size_t n = t->slot.empty() ? 1024 : t->slot.size() * 2;
  std::vector<uint32_t> slot;
  slot.assign(n, 0);
  t->mask = n - 1;
  for (uint32_t i = 0; i < t->starts.size(); i++) {
    size_t at = t->hash[i] & t->mask;
    while (slot[at]) at = (at + 1) & t->mask;
    slot[at] = i + 1;
  }
  t->slot.swap(slot);
  return 1;
}

// Where name i's bytes end in t->names (at its LF).
size_t table_name_end(const NameTable* t, size_t i) {
  return i + 1 < t->starts.size() ? t->starts[i + 1] - 1 : t->names.size() - 1;
}

// The number of the name `s` (n bytes, not yet folded), added when new;
// -1 when memory runs out.
int64_t table_name(NameTable* t, const char* s, size_t n) {
  if ((t->starts.size() + 1) * 2 > t->slot.size() && !table_grow(t)) return -1;
  uint32_t h = fold_hash(s, n);
  size_t at = h & t->mask;
  for (; t->slot[at]; at = (at + 1) & t->mask) {
    uint32_t i = t->slot[at] - 1;
    if (t->hash[i] != h) continue;
    size_t start = t->starts[i];
    if (table_name_end(t, i) - start != n) continue;
    size_t k = 0;
    while (k < n && (unsigned char)t->names[start + k] == fold_ascii_upper((unsigned char)s[k])) k++;
    if (k == n) return i;
  }
  if (t->names.size() + n + 1 > UINT32_MAX) return -1;
  uint32_t i = (uint32_t)t->starts.size();
  t->starts.push_back((uint32_t)t->names.size());
  t->hash.push_back(h);
  for (size_t k = 0; k < n; k++) t->names.push_back((char)fold_ascii_upper((unsigned char)s[k]));
  t->names.push_back('\n');
  t->slot[at] = i + 1;
  return i;
}

int append(Bytes* out, const void* data, size_t len) {
  if (len == 0) return 1;  // an empty table has no data() to copy from
  if (!bytes_reserve(out, len, NULL)) return 0;
  memcpy(out->data + out->len, data, len);
  out->len += len;
  return 1;
}

}  // namespace

// Names the index file of status `st` in the header at `head` (a whole
// file follows it), and sums the header and the tables: the checksum runs
// over the header with a zero in its own place, then the tables.
static void stamp(char* head, const struct stat* st) {
  NamesSidecarHeader h;
  memcpy(&h, head, sizeof h);
  h.dev = (uint64_t)st->st_dev;
  h.ino = (uint64_t)st->st_ino;
  h.size = (uint64_t)st->st_size;
  h.mtime_sec = st->st_mtim.tv_sec, h.mtime_nsec = st->st_mtim.tv_nsec;
  h.ctime_sec = st->st_ctim.tv_sec, h.ctime_nsec = st->st_ctim.tv_nsec;
  h.checksum = 0;
  size_t tables = pad8(h.names_bytes) + 4 * h.name_count + 4 * (h.name_count + 1);
  h.checksum = checksum_of(head + sizeof h, tables, checksum_of((const char*)&h, sizeof h, NAMES_SIDECAR_VERSION));
  memcpy(head, &h, sizeof h);
}

int names_sidecar_emit(const NamesTables* t, const struct stat* st, Bytes* out) {
  if (t->line_count > UINT32_MAX || t->names_bytes > UINT32_MAX) return 0;
  uint32_t width = names_sidecar_width(t->text_len);
  NamesSidecarHeader h;
  memset(&h, 0, sizeof h);
  memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = NAMES_SIDECAR_VERSION;
  h.offset_width = width;
  h.text_len = t->text_len;
  h.name_count = t->name_count;
  h.names_bytes = t->names_bytes;
  h.line_count = t->line_count;
  size_t tables = pad8(t->names_bytes) + 4 * t->name_count + 4 * (t->name_count + 1);
  size_t offsets = t->line_count * width;
  // Room for all of it at once: a file of several MB grown piece by piece
  // is copied as often.
  if (!bytes_reserve(out, sizeof h + tables + offsets, NULL)) return 0;
  char* head = out->data + out->len;
  static const char zeros[8] = {0};
  size_t names_pad = pad8(t->names_bytes) - t->names_bytes;
  append(out, &h, sizeof h);
  append(out, t->names, t->names_bytes);
  append(out, zeros, names_pad);
  append(out, t->starts, t->name_count * 4);
  append(out, t->firsts, (t->name_count + 1) * 4);
  if (offsets) t->put_offsets(t->ctx, out->data + out->len, width);
  out->len += offsets;
  uint64_t offsets_sum = checksum_of(head + sizeof h + tables, offsets, NAMES_SIDECAR_VERSION);
  memcpy(head + offsetof(NamesSidecarHeader, offsets_checksum), &offsets_sum, sizeof offsets_sum);
  if (st) stamp(head, st);
  return 1;
}

int names_sidecar_stamp(Bytes* file, const struct stat* st) {
  if (file->len < sizeof(NamesSidecarHeader)) return 0;
  stamp(file->data, st);
  return 1;
}

int names_sidecar_name_of(const char* line, size_t len, size_t* at, size_t* name_len) {
  size_t n = entry_len(line, len);
  *at = n ? last_component(line, n) : 0;
  *name_len = n - *at;
  return n > 0;
}

namespace {

struct Grouped {
  const std::vector<uint32_t>* line_name;
  const std::vector<uint64_t>* line_at;
  std::vector<uint32_t>* next;  // where each name's next line goes
};

void put_grouped(void* ctx, char* to, uint32_t width) {
  Grouped* g = (Grouped*)ctx;
  for (size_t k = 0; k < g->line_at->size(); k++)
    names_sidecar_put(to + (size_t)(*g->next)[(*g->line_name)[k]]++ * width, width, (*g->line_at)[k]);
}

}  // namespace

namespace {

// The lines met so far: the number of each one's name and its offset.
struct Collected {
  NameTable t;
  std::vector<uint32_t> line_name;
  std::vector<uint64_t> line_at;
};

}  // namespace

// Takes the lines of `data` (len bytes; the last may lack its LF), the
// first of them at offset `at` of the index. 0 when memory runs out or
// the names are too many.
static int collect(Collected* c, const char* data, size_t len, uint64_t at) {
  for (size_t pos = 0; pos < len;) {
    const char* lf = (const char*)memchr(data + pos, '\n', len - pos);
    size_t end = lf ? (size_t)(lf - data) : len;
    size_t from, n;
    if (names_sidecar_name_of(data + pos, end - pos, &from, &n)) {
      int64_t i = table_name(&c->t, data + pos + from, n);
      if (i < 0) return 0;
      c->line_name.push_back((uint32_t)i);
      c->line_at.push_back(at + pos);
      // Homes hold tens of thousands of names at millions of lines; an
      // index where nearly every line has a name of its own gains nothing
      // from the file and would make every rewrite pay for it.
      if (c->t.starts.size() > NAMES_SIDECAR_NAMES_MAX) return 0;
    }
    pos = end + 1;
  }
  return 1;
}

static int emit_collected(const Collected* c, uint64_t text_len, const struct stat* st, Bytes* out) {
  size_t names = c->t.starts.size(), lines = c->line_name.size();
  if (lines > UINT32_MAX) return 0;
  // Lines grouped by name, each group in file order: a counting sort.
  std::vector<uint32_t> firsts, next;
  firsts.assign(names + 1, 0);
  for (uint32_t i : c->line_name) firsts[i + 1]++;
  for (size_t i = 0; i < names; i++) firsts[i + 1] += firsts[i];
  next.assign(firsts.begin(), firsts.end() - 1);
  Grouped g = {&c->line_name, &c->line_at, &next};
  NamesTables tables = {c->t.names.data(), c->t.names.size(), c->t.starts.data(), firsts.data(), names,
                        lines, text_len, put_grouped, &g};
  return names_sidecar_emit(&tables, st, out);
}

int names_sidecar_build(const char* data, size_t len, const struct stat* st, Bytes* out) {
  size_t text_len = len > 0 && data[len - 1] == CTRL_Z ? len - 1 : len;
  Collected c;
  return collect(&c, data, text_len, 0) && emit_collected(&c, text_len, st, out);
}

namespace {

// The pieces are read in parts, one thread each: hashing every line's name
// took longer than syncing the index it is made beside. Each part numbers
// its names as it meets them; the parts' names, taken in order, number
// them as one pass would.
enum { PART_BYTES_MIN = 2 << 20, PARTS_MAX = 8 };

struct PiecesPart {
  std::vector<NamesPiece> pieces;
  Collected c;
  int ok;
};

void collect_part(void* arg) {
  PiecesPart* p = (PiecesPart*)arg;
  p->ok = 0;
  for (const NamesPiece& piece : p->pieces)
    if (!collect(&p->c, piece.data, piece.len, piece.at)) return;
  p->ok = 1;
}

void* run_collect_part(void* arg) {
  PiecesPart* p = (PiecesPart*)arg;
  if (!run_map_guarded(collect_part, p)) p->ok = 0;
  return NULL;
}

// The pieces cut into `parts` runs of about equal bytes, each cut at a line's start.
int cut_pieces(const NamesPiece* pieces, size_t count, size_t total, int parts, PiecesPart* out) {
  size_t share = total / (size_t)parts + 1, in_part = 0;
  int k = 0;
  for (size_t i = 0; i < count; i++) {
    NamesPiece rest = pieces[i];
    while (rest.len > 0) {
      size_t room = share > in_part ? share - in_part : 0;
      size_t take = rest.len;
      if (take > room && k + 1 < parts) {
        const char* lf = (const char*)memchr(rest.data + room, '\n', rest.len - room);
        take = lf ? (size_t)(lf - rest.data) + 1 : rest.len;
      }
      out[k].pieces.push_back(NamesPiece{rest.data, take, rest.at});
      rest.data += take, rest.len -= take, rest.at += take;
      in_part += take;
      if (in_part >= share && k + 1 < parts) k++, in_part = 0;
    }
  }
  return 1;
}

}  // namespace

int names_sidecar_build_pieces(const NamesPiece* pieces, size_t count, uint64_t text_len, Bytes* out) {
  size_t total = 0;
  for (size_t k = 0; k < count; k++) total += pieces[k].len;
  int parts = usable_cpus();
  if (parts > PARTS_MAX) parts = PARTS_MAX;
  if ((size_t)parts > total / PART_BYTES_MIN) parts = (int)(total / PART_BYTES_MIN);
  if (parts < 2) {
    Collected c;
    for (size_t k = 0; k < count; k++)
      if (!collect(&c, pieces[k].data, pieces[k].len, pieces[k].at)) return 0;
    return emit_collected(&c, text_len, NULL, out);
  }
  std::vector<PiecesPart> part(parts);
  if (!cut_pieces(pieces, count, total, parts, part.data())) return 0;
  pthread_t thread[PARTS_MAX];
  int started[PARTS_MAX] = {0};
  // Part 0 is this thread's own; a part whose thread cannot start is read here.
  for (int k = 1; k < parts; k++) started[k] = pthread_create(&thread[k], NULL, run_collect_part, &part[k]) == 0;
  run_collect_part(&part[0]);
  for (int k = 1; k < parts; k++) {
    if (started[k]) pthread_join(thread[k], NULL);
    else run_collect_part(&part[k]);
  }
  for (const PiecesPart& p : part)
    if (!p.ok) return 0;
  Collected all;
  size_t lines = 0;
  for (const PiecesPart& p : part) lines += p.c.line_name.size();
  all.line_name.reserve(lines);
  all.line_at.reserve(lines);
  std::vector<uint32_t> number;
  for (PiecesPart& p : part) {
    const NameTable& t = p.c.t;
    number.clear();
    for (size_t i = 0; i < t.starts.size(); i++) {
      int64_t g = table_name(&all.t, t.names.data() + t.starts[i], table_name_end(&t, i) - t.starts[i]);
      if (g < 0 || all.t.starts.size() > NAMES_SIDECAR_NAMES_MAX) return 0;
      number.push_back((uint32_t)g);
    }
    for (uint32_t i : p.c.line_name) all.line_name.push_back(number[i]);
    all.line_at.insert(all.line_at.end(), p.c.line_at.begin(), p.c.line_at.end());
    p.c = Collected();  // its memory back before the next part's is copied
  }
  return emit_collected(&all, text_len, NULL, out);
}

int names_sidecar_store(const char* target, size_t len,
                        int (*make)(const struct stat* st, Bytes* out, void* ctx), void* ctx) {
  char path[SYS_PATH_MAX + 8], temp[SYS_PATH_MAX + 32];
  if (!names_sidecar_path(target, path, sizeof path)) return 0;
  remove_left_temps(path);
  struct stat st;
  int index_fd = open_file(target, FILE_READ_HERE, &st, NULL);
  if (index_fd < 0) return remove_here(path, NULL), 0;
  close(index_fd);
  Bytes b = {NULL, 0, 0};
  int ok = (uint64_t)st.st_size == len && make(&st, &b, ctx);
  int fd = ok && temp_template(path, temp, sizeof temp, NULL) ? open_new_temp(temp, NULL) : -1;
  if (fd >= 0) {
    // The cache needs no fsync: one cut short by a crash fails its checks.
    ok = fchmod(fd, st.st_mode & 0666) == 0 && write_all(fd, b.data, b.len, NULL);
    if (close(fd) != 0) ok = 0;
    if (!ok || !rename_here(temp, path, NULL)) ok = 0, remove_here(temp, NULL);
  } else {
    ok = 0;
  }
  bytes_free(&b);
  if (!ok) remove_here(path, NULL);
  return ok;
}

struct WholeIndex {
  const char* data;
  size_t len;
};

static int build_whole(const struct stat* st, Bytes* out, void* ctx) {
  const WholeIndex* w = (const WholeIndex*)ctx;
  return names_sidecar_build(w->data, w->len, st, out);
}

int names_sidecar_write(const char* target, const char* data, size_t len) {
  WholeIndex w = {data, len};
  return names_sidecar_store(target, len, build_whole, &w);
}

// Reads exactly len bytes at `at`; 0 on a short read or an error.
static int read_at(int fd, void* to, size_t len, uint64_t at) {
  size_t got = 0;
  while (got < len) {
    ssize_t n = pread(fd, (char*)to + got, len - got, (off_t)(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    got += (size_t)n;
  }
  return 1;
}

static int identity_matches(const NamesSidecarHeader& h, const struct stat* st) {
  return h.dev == (uint64_t)st->st_dev && h.ino == (uint64_t)st->st_ino &&
         h.size == (uint64_t)st->st_size && h.mtime_sec == st->st_mtim.tv_sec &&
         h.mtime_nsec == st->st_mtim.tv_nsec && h.ctime_sec == st->st_ctim.tv_sec &&
         h.ctime_nsec == st->st_ctim.tv_nsec;
}

// The header's own sizes agree with each other and with the file's.
static int header_sane(const NamesSidecarHeader& h, uint64_t file_size) {
  if (memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != NAMES_SIDECAR_VERSION) return 0;
  if (h.offset_width != 4 && h.offset_width != 8) return 0;
  if (h.text_len > h.size || h.size - h.text_len > 1) return 0;
  if (h.names_bytes > UINT32_MAX || h.name_count > h.names_bytes || h.line_count > UINT32_MAX) return 0;
  if (h.line_count < h.name_count) return 0;
  uint64_t tables = pad8(h.names_bytes) + 4 * h.name_count + 4 * (h.name_count + 1);
  return file_size == sizeof h + tables + h.offset_width * h.line_count;
}

int names_sidecar_open(NamesSidecar* s, const char* target, const struct stat* index_st) {
  names_sidecar_close(s);
  char path[SYS_PATH_MAX + 8];
  if (!names_sidecar_path(target, path, sizeof path)) return 0;
  struct stat st;
  // Never a symlink, a FIFO or another user's file.
  s->fd = open_file(path, FILE_READ_HERE, &st, NULL);
  if (s->fd < 0) return 0;
  NamesSidecarHeader& h = s->head;
  if (!read_at(s->fd, &h, sizeof h, 0) || !header_sane(h, (uint64_t)st.st_size) ||
      !identity_matches(h, index_st))
    return 0;
  size_t names_len = pad8(h.names_bytes);
  size_t tables = names_len + 4 * h.name_count + 4 * (h.name_count + 1);
  s->tables.resize(tables / 8 + 1);
  char* t = (char*)s->tables.data();
  if (!read_at(s->fd, t, tables, sizeof h)) return 0;
  NamesSidecarHeader plain = h;
  plain.checksum = 0;
  uint64_t sum = checksum_of(t, tables, checksum_of((const char*)&plain, sizeof plain, NAMES_SIDECAR_VERSION));
  if (sum != h.checksum) return 0;
  s->names = t;
  s->starts = (const uint32_t*)(t + names_len);
  s->firsts = s->starts + h.name_count;
  s->offsets_at = sizeof h + tables;
  if (h.name_count && s->starts[0] != 0) return 0;
  if (h.names_bytes && s->names[h.names_bytes - 1] != '\n') return 0;
  if (s->firsts[0] != 0 || s->firsts[h.name_count] != h.line_count) return 0;
  return 1;
}

void names_sidecar_close(NamesSidecar* s) {
  if (s->fd >= 0) close(s->fd);
  s->fd = -1;
  s->tables = std::vector<uint64_t>();
  s->names = NULL;
  s->starts = s->firsts = NULL;
}

int names_sidecar_name(const NamesSidecar* s, uint32_t i, size_t* start, size_t* end) {
  const NamesSidecarHeader& h = s->head;
  if (i >= h.name_count) return 0;
  *start = s->starts[i];
  size_t next = i + 1 < h.name_count ? s->starts[i + 1] : h.names_bytes;
  if (next <= *start || next > h.names_bytes) return 0;
  *end = next - 1;  // its LF
  return 1;
}

// The name whose bytes hold place `at` of the names.
static uint32_t name_at(const NamesSidecar* s, size_t at) {
  const uint32_t* from = s->starts;
  const uint32_t* past = std::upper_bound(from, from + s->head.name_count, (uint32_t)at);
  return (uint32_t)(past - from) - 1;
}

int names_sidecar_matching(const NamesSidecar* s, const EntryPattern* p, std::vector<uint32_t>* out) {
  const NamesSidecarHeader& h = s->head;
  if (!p->key || memchr(p->key, '\n', p->key_len)) return 1;  // no name holds it
  int every = p->all || p->key_len == 0;
  for (size_t pos = 0; pos < h.names_bytes;) {
    size_t hit = every ? pos : fold_search(s->names, h.names_bytes, pos, p->key, p->key_len);
    if (hit >= h.names_bytes) break;
    uint32_t i = name_at(s, hit);
    size_t start, end;
    if (!names_sidecar_name(s, i, &start, &end)) return 0;
    int take = !p->exact || p->all || (hit == start && end - start == p->key_len);
    if (take) out->push_back(i);
    pos = end + 1;
  }
  return 1;
}

uint64_t names_sidecar_line_count(const NamesSidecar* s, uint32_t i) {
  if (i >= s->head.name_count) return 0;
  return s->firsts[i + 1] >= s->firsts[i] ? s->firsts[i + 1] - s->firsts[i] : 0;
}

int names_sidecar_offsets(const NamesSidecar* s, uint32_t i, std::vector<uint64_t>* out) {
  const NamesSidecarHeader& h = s->head;
  if (i >= h.name_count || s->firsts[i + 1] < s->firsts[i] || s->firsts[i + 1] > h.line_count) return 0;
  size_t n = s->firsts[i + 1] - s->firsts[i], w = h.offset_width;
  std::vector<char> raw;
  raw.resize(n * w);
  if (!read_at(s->fd, raw.data(), raw.size(), s->offsets_at + (uint64_t)s->firsts[i] * w)) return 0;
  uint64_t last = 0;
  for (size_t k = 0; k < n; k++) {
    uint64_t v = names_sidecar_get(&raw[k * w], (uint32_t)w);
    if (v >= h.text_len || (k > 0 && v <= last)) return 0;
    out->push_back(v);
    last = v;
  }
  return 1;
}

int names_sidecar_line_is(const NamesSidecar* s, uint32_t i, const char* line, size_t len) {
  size_t start, end;
  size_t n = entry_len(line, len);
  if (!n || !names_sidecar_name(s, i, &start, &end)) return 0;
  size_t c = last_component(line, n);
  if (n - c != end - start) return 0;
  for (size_t k = 0; k < n - c; k++)
    if (fold_ascii_upper((unsigned char)line[c + k]) != (unsigned char)s->names[start + k]) return 0;
  return 1;
}

int names_sidecar_all_offsets(const NamesSidecar* s, std::vector<char>* out) {
  const NamesSidecarHeader& h = s->head;
  size_t n = h.line_count * h.offset_width;
  out->resize(n);
  return read_at(s->fd, out->data(), n, s->offsets_at) &&
         checksum_of(out->data(), n, NAMES_SIDECAR_VERSION) == h.offsets_checksum;
}
