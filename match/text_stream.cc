#include "match/text_stream.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { CTRL_Z = 0x1A };

int text_stream_open(TextStream* s, const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  // A directory opens fine here but is no index file.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return 0;
  }
  s->fd = fd;
  s->pos = s->len = 0;
  s->ended = 0;
  s->special = 0;
  s->piece_has_nul = 0;
  s->read_fn = read;
  return 1;
}

// Refills the buffer once it is used up; a read error ends the stream.
static int refill(TextStream* s) {
  if (s->ended) return 0;
  ssize_t n;
  do n = s->read_fn(s->fd, s->buf, sizeof s->buf);
  while (n < 0 && errno == EINTR);
  if (n <= 0) {
    s->ended = 1;
    return 0;
  }
  s->pos = 0;
  s->len = (int)n;
  s->special = -1;
  return 1;
}

static inline int raw_peek(TextStream* s) {
  if (s->pos == s->len && !refill(s)) return -1;
  return s->buf[s->pos];
}

// Next byte after text-mode translation, or -1 at the end.
static inline int text_getc(TextStream* s) {
  int c = raw_peek(s);
  if (c < 0) return -1;
  s->pos++;
  if (c == '\r') {
    if (raw_peek(s) == '\n') {
      s->pos++;
      return '\n';
    }
  } else if (c == CTRL_Z) {
    if (raw_peek(s) < 0) return -1;
  }
  return c;
}

// Offset of the next CR, Ctrl-Z or NUL in the buffer, searched once per
// stretch so that plain lines cost one search for their line feed.
static int next_special(TextStream* s) {
  if (s->special >= s->pos) return s->special;
  const unsigned char* src = s->buf + s->pos;
  size_t n = (size_t)(s->len - s->pos);
  const void* cr = memchr(src, '\r', n);
  if (cr) n = (size_t)((const unsigned char*)cr - src);
  const void* z = memchr(src, CTRL_Z, n);
  if (z) n = (size_t)((const unsigned char*)z - src);
  const void* nul = memchr(src, '\0', n);
  if (nul) n = (size_t)((const unsigned char*)nul - src);
  s->special = s->pos + (int)n;
  return s->special;
}

int text_stream_piece(TextStream* s, char* line, int cap) {
  int n = 0;
  s->piece_has_nul = 0;
  while (n < cap - 1) {
    if (s->pos == s->len && !refill(s)) break;
    const unsigned char* src = s->buf + s->pos;
    int avail = s->len - s->pos;
    if (avail > cap - 1 - n) avail = cap - 1 - n;
    const void* lf = memchr(src, '\n', (size_t)avail);
    int span = lf ? (int)((const unsigned char*)lf - src) + 1 : avail;
    int plain = next_special(s) - s->pos;
    if (plain > span) plain = span;
    memcpy(line + n, src, (size_t)plain);
    n += plain;
    s->pos += plain;
    if (plain == span) {
      if (lf) break;
      continue;
    }
    // A CR or Ctrl-Z, whose meaning depends on the byte after it, or a NUL.
    int c = text_getc(s);
    if (c < 0) break;
    if (c == 0) s->piece_has_nul = 1;
    line[n++] = (char)c;
    if (c == '\n') break;
  }
  line[n] = '\0';
  return n == 0 ? -1 : n;
}

void text_stream_close(TextStream* s) {
  if (s->fd >= 0) close(s->fd);
  s->fd = -1;
}
