#include "match/text_stream.h"

#include <errno.h>
#include <fcntl.h>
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

int text_stream_piece(TextStream* s, char* line, int cap) {
  int n = 0;
  while (n < cap - 1) {
    int c = text_getc(s);
    if (c < 0) break;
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
