/*
 * Hands a buffer to a write function until nothing is left; a length of 0 succeeds without a call.
 */
#include "sys/write_all.h"

#include <errno.h>
#include <unistd.h>

int write_all_with(ssize_t (*write_fn)(int fd, const void* buf, size_t n), int fd, const char* data,
                   size_t len) {
  while (len > 0) {
    ssize_t n = write_fn(fd, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 0;
    if (n == 0) {
      errno = ENOSPC;
      return 0;
    }
    // After 3 of 10 bytes, the next call starts at the fourth with 7 left.
    data += n;
    len -= (size_t)n;
  }
  return 1;
}

int write_all(int fd, const char* data, size_t len) { return write_all_with(write, fd, data, len); }
