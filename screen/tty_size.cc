/*
 * Asks the kernel for the controlling terminal's window size and writes the outputs only when both
 * dimensions are nonzero.
 */
#include "screen/tty_size.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

int tty_query_size(int* cols, int* rows) {
  int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct winsize ws = {};
  int ok = ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0;
  close(fd);
  if (!ok) return 0;
  *cols = ws.ws_col;
  *rows = ws.ws_row;
  return 1;
}
