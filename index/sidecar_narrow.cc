#include "index/sidecar_narrow.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "index/line_rules.h"
#include "index/names_sidecar.h"
#include "sys/file_io.h"
#include "sys/link_target.h"
#include "sys/open_file.h"
#include "sys/path.h"

// Lines closer than this are read in one piece; a piece is at most this
// plus one line long.
enum { READ_SPAN = 1 << 15, LINE_ROOM = INDEX_LINE_MAX + 2 };

typedef std::pair<uint64_t, uint32_t> LineAt;  // offset, name

static int read_at(int fd, char* to, size_t len, uint64_t at) {
  size_t got = 0;
  while (got < len) {
    ssize_t n = pread(fd, to + got, len - got, (off_t)(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    got += (size_t)n;
  }
  return 1;
}

// Reads the lines at `lines` (sorted) into `out`, each with its LF, after
// checking that each starts a line and bears its name: an index changed
// behind the names file's back fails here.
static int read_lines(int fd, const NamesSidecar* s, const std::vector<LineAt>& lines, Bytes* out) {
  uint64_t text_len = s->head.text_len;
  std::vector<char> piece;
  for (size_t i = 0; i < lines.size();) {
    size_t j = i;
    while (j + 1 < lines.size() && lines[j + 1].first - lines[i].first < READ_SPAN) j++;
    uint64_t from = lines[i].first > 0 ? lines[i].first - 1 : 0;
    uint64_t to = std::min<uint64_t>(text_len, lines[j].first + LINE_ROOM);
    piece.resize(to - from);
    if (!read_at(fd, piece.data(), piece.size(), from)) return 0;
    for (; i <= j; i++) {
      size_t at = lines[i].first - from;
      if (lines[i].first > 0 && piece[at - 1] != '\n') return 0;
      const char* lf = (const char*)memchr(&piece[at], '\n', piece.size() - at);
      if (!lf && to != text_len) return 0;
      size_t len = lf ? (size_t)(lf - &piece[at]) : piece.size() - at;
      if (!names_sidecar_line_is(s, lines[i].second, &piece[at], len)) return 0;
      if (!bytes_reserve(out, len + 1, NULL)) return 0;
      memcpy(out->data + out->len, &piece[at], len);
      out->data[out->len + len] = '\n';
      out->len += len + 1;
    }
  }
  return 1;
}

// The sidecar's part once it has answered for the index: 1 when the set
// got what the index holds.
static int narrow_through(Candidates* c, int fd, const NamesSidecar* s, const EntryPattern* p) {
  std::vector<uint32_t> names;
  if (!names_sidecar_matching(s, p, &names)) return 0;
  uint64_t expected = 0;
  for (uint32_t i : names) expected += names_sidecar_line_count(s, i);
  // Words leave fewer than the names promise: only without them does the
  // count of the names alone say "more than the limit".
  int worded = c->words && c->words->count;
  if (!worded && c->limit && c->items.size() + expected > c->limit) {
    c->over = 1;
    return 1;
  }
  // Many lines scattered over the index: the parallel read of it all is quicker.
  // Many lines: one read of them each costs more than the parallel read of
  // the whole index, which a lookup of a short name does in a few ms.
  if (expected > 4096) return 0;
  std::vector<uint64_t> offsets;
  std::vector<LineAt> lines;
  lines.reserve(expected);
  for (uint32_t i : names) {
    offsets.clear();
    if (!names_sidecar_offsets(s, i, &offsets)) return 0;
    for (uint64_t at : offsets) lines.push_back(LineAt{at, i});
  }
  std::sort(lines.begin(), lines.end());
  Bytes text = {NULL, 0, 0};
  size_t before = c->items.size();
  // Every line the names promise must come back as a candidate, so the
  // words and the limit apply only after that check.
  const PathWords* words = c->words;
  size_t limit = c->limit;
  c->words = NULL;
  if (worded) c->limit = 0;
  int ok = read_lines(fd, s, lines, &text) && narrow_buffer(c, text.data, text.len, p) &&
           c->items.size() - before == expected;
  c->words = words;
  c->limit = limit;
  bytes_free(&text);
  if (ok && worded) {
    size_t kept = before;
    for (size_t i = before; i < c->items.size(); i++) {
      if (!path_words_match(words, c->items[i].text, c->items[i].len)) continue;
      c->items[kept] = c->items[i];
      c->scores[kept++] = c->scores[i];
    }
    if (limit && kept > limit) {
      c->over = 1;
      kept = limit;
    }
    c->items.resize(kept);
    c->scores.resize(kept);
  }
  if (!ok) {
    c->items.resize(before);
    c->scores.resize(before);
  }
  return ok;
}

int sidecar_narrow(Candidates* c, const char* index_path, const EntryPattern* p, int* existed) {
  // Completion keeps one line a name, so the lines cannot be counted
  // against the names; the whole index is read in parallel instead.
  if (c->over || c->one_per_name) return 0;
  char target[SYS_PATH_MAX];
  if (!link_target(index_path, target, sizeof target, NULL)) return 0;
  struct stat st;
  int fd = open_file(target, FILE_READ_HERE, &st, NULL);
  if (fd < 0) return 0;
  NamesSidecar s;
  int done = names_sidecar_open(&s, target, &st) && narrow_through(c, fd, &s, p);
  names_sidecar_close(&s);
  close(fd);
  if (done) *existed = 1;
  return done;
}
