/*
 * Swaps stdout for a stream whose write callback stores the first errno in g_reason, which
 * standard_output_done reads after its flush. The swap has to come before the output it is meant
 * to watch.
 */
#include "tool/standard_output.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

static int g_reason;

static ssize_t write_out(void*, const char* buf, size_t n) {
  for (;;) {
    ssize_t w = write(STDOUT_FILENO, buf, n);
    if (w >= 0) return w;
    // Interrupted before any byte went out: retried, not recorded.
    if (errno == EINTR) continue;
    if (!g_reason) g_reason = errno;
    return -1;
  }
}

void standard_output_watch(void) {
  cookie_io_functions_t io = {NULL, write_out, NULL, NULL};
  FILE* watched = fopencookie(NULL, "w", io);
  if (watched) stdout = watched;
}

int standard_output_done(int* reason) {
  int flushed = fflush(stdout) == 0;
  if (flushed && !ferror(stdout)) return 1;
  // An unwatched stdout (no stream could be made) knows only the last errno.
  *reason = g_reason ? g_reason : flushed ? 0 : errno;
  return 0;
}
