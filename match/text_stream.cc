#include "match/text_stream.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "match/text/fold_search.h"
#include "match/text/short_lines.h"

enum { CTRL_Z = 0x1A };

void text_stream_attach(TextStream* s, int fd, RawReadFn read_fn) {
  s->fd = fd;
  s->pos = s->len = 0;
  s->ended = 0;
  s->next_nul = -1;
  s->piece_has_nul = 0;
  s->read_fn = read_fn;
}

int text_stream_open(TextStream* s, const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  // A directory opens fine here but is no index file.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return 0;
  }
  text_stream_attach(s, fd, read);
  return 1;
}

// End of the bytes whose meaning is known. A CR or Ctrl-Z as the buffer's
// last byte depends on the byte after it (an LF; the end of the file), so it
// waits for the next read; at the end a Ctrl-Z stays out: it is dropped.
static int settled_end(const TextStream* s) {
  if (s->len == s->pos) return s->len;
  unsigned char last = s->buf[s->len - 1];
  if (last == CTRL_Z || (last == '\r' && !s->ended)) return s->len - 1;
  return s->len;
}

// Reads more behind the one byte still undecided, if any; a read error ends
// the stream like the end of the file. Returns 0 when nothing more can come.
static int refill(TextStream* s) {
  int keep = s->len - s->pos;
  if (s->ended) {
    s->pos = s->len;
    return 0;
  }
  if (keep) s->buf[0] = s->buf[s->pos];
  ssize_t n;
  do n = s->read_fn(s->fd, s->buf + keep, sizeof s->buf - (size_t)keep);
  while (n < 0 && errno == EINTR);
  if (n <= 0) {
    n = 0;
    s->ended = 1;
  }
  s->pos = 0;
  s->len = keep + (int)n;
  s->next_nul = -1;
  return 1;
}

// Makes settled bytes available at pos; 0 when the stream is done.
static int fill(TextStream* s) {
  while (s->pos == settled_end(s))
    if (!refill(s)) return 0;
  return 1;
}

// Notes a NUL among `count` bytes from pos. The next NUL's offset is kept,
// so that each stretch of the buffer is searched once.
static int next_nul(TextStream* s) {
  if (s->next_nul < s->pos) {
    const void* z = memchr(s->buf + s->pos, '\0', (size_t)(s->len - s->pos));
    s->next_nul = z ? (int)((const unsigned char*)z - s->buf) : s->len;
  }
  return s->next_nul;
}

static void note_nul(TextStream* s, int count) {
  if (next_nul(s) < s->pos + count) s->piece_has_nul = 1;
}

// Moves the next stretch of the piece into `line`: up to `room` bytes, or
// through the next line feed. Returns 1 when that line feed ended the piece.
static int take_stretch(TextStream* s, char* line, int room, int* stored) {
  const unsigned char* src = s->buf + s->pos;
  int avail = settled_end(s) - s->pos;
  // One byte beyond the room: a CR LF there is still one LF that fits.
  int window = avail < room + 1 ? avail : room + 1;
  const unsigned char* lf = (const unsigned char*)memchr(src, '\n', (size_t)window);
  int at = lf ? (int)(lf - src) : -1;
  int take = window < room ? window : room, used = take, ends = 0;
  if (at > 0 && src[at - 1] == '\r') {
    take = at, used = at + 1, ends = 1;
  } else if (at >= 0 && at < room) {
    take = used = at + 1, ends = 1;
  }
  note_nul(s, used);
  memcpy(line, src, (size_t)take);
  if (ends) line[take - 1] = '\n';
  s->pos += used;
  *stored = take;
  return ends;
}

int text_stream_piece(TextStream* s, char* line, int cap) {
  int n = 0;
  s->piece_has_nul = 0;
  while (n < cap - 1 && fill(s)) {
    int stored;
    int ended_line = take_stretch(s, line + n, cap - 1 - n, &stored);
    n += stored;
    if (ended_line) break;
  }
  line[n] = '\0';
  return n == 0 ? -1 : n;
}

int text_stream_pass_lines(TextStream* s, const char* key, size_t m, int cap) {
  if (!fill(s)) return 0;
  int end = settled_end(s);
  if (next_nul(s) < end) end = s->next_nul;
  const char* from = (const char*)s->buf + s->pos;
  size_t n = (size_t)(end - s->pos);
  // Lines before the first place of the key: the line that holds it, and
  // one the buffer cuts, are read piece by piece.
  size_t upto = key ? fold_search_last_component(from, n, 0, key, m) : n;
  const char* lf = upto ? (const char*)memrchr(from, '\n', upto) : NULL;
  if (!lf) return 0;
  LineRun run = short_lines(from, (size_t)(lf - from) + 1, (size_t)cap - 2);
  s->pos += (int)run.end;
  return (int)run.lines;
}

void text_stream_close(TextStream* s) {
  if (s->fd >= 0) close(s->fd);
  s->fd = -1;
}
