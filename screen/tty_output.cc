/*
 * Writes a buffer through partial writes and interruptions, either waiting for room or dropping
 * the rest when the terminal is full.
 */
#include "screen/tty_output.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "screen/tty_signals.h"

int tty_output_all(int fd, const char* data, size_t len) {
  while (len > 0) {
    ssize_t n = write(fd, data, len);
    if (n > 0) {
      data += n;
      len -= (size_t)n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) return 0;
    // Checked before the wait, which has no timeout; a signal noted during it is seen on the next
    // full write.
    if (tty_signals_ending()) return 0;
    struct pollfd p = {fd, POLLOUT, 0};
    if (tty_signals_poll(&p, -1) < 0 && errno != EINTR) return 0;
  }
  return 1;
}

void tty_output_now(int fd, const char* data, size_t len) {
  while (len > 0) {
    ssize_t n = write(fd, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    len -= (size_t)n;
  }
}
