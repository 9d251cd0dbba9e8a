/*
 * Reads a descriptor to its end into a heap buffer that doubles when full, handed to the caller
 * only on success.
 */
#include "sys/read_whole.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>

int read_whole(int fd, ReadFn read_fn, size_t size_hint, char** data, size_t* len) {
  // One byte over the size, so that the end is seen without growing.
  size_t cap = size_hint < SIZE_MAX / 2 ? size_hint + 1 : SIZE_MAX / 2;
  char* buf = (char*)malloc(cap);
  if (!buf) return (errno = ENOMEM, 0);
  size_t used = 0;
  for (;;) {
    // Growing comes before the read: asking for 0 bytes would return 0 and pass for the end.
    if (used == cap) {
      char* grown = cap <= SIZE_MAX / 2 ? (char*)realloc(buf, cap * 2) : NULL;
      if (!grown) {
        free(buf);
        return (errno = ENOMEM, 0);
      }
      buf = grown;
      cap *= 2;
    }
    ssize_t n = read_fn(fd, buf + used, cap - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // free may change errno, so the read's error is carried across it.
      int saved = errno;
      free(buf);
      errno = saved;
      return 0;
    }
    if (n == 0) break;
    used += (size_t)n;
  }
  *data = buf;
  *len = used;
  return 1;
}
