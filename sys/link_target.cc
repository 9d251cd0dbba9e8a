#include "sys/link_target.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

enum { MAX_LINKS = 40 };

static int copy_path(char* out, size_t cap, const char* path) {
  size_t n = strlen(path);
  if (n >= cap) {
    errno = ENAMETOOLONG;
    return 0;
  }
  memcpy(out, path, n + 1);
  return 1;
}

// Replaces the last component of `cur` with the link text `to`, or all of
// it when `to` is absolute.
static int step(char* cur, size_t cap, const char* to, size_t to_len) {
  size_t keep = 0;
  if (to[0] != '/') {
    const char* slash = strrchr(cur, '/');
    keep = slash ? (size_t)(slash - cur) + 1 : 0;
  }
  if (keep + to_len >= cap) {
    errno = ENAMETOOLONG;
    return 0;
  }
  memcpy(cur + keep, to, to_len);
  cur[keep + to_len] = '\0';
  return 1;
}

int link_target(const char* path, char* out, size_t cap) {
  if (!copy_path(out, cap, path)) return 0;
  for (int hops = 0; hops <= MAX_LINKS; hops++) {
    char to[4096];
    ssize_t n = readlink(out, to, sizeof to);
    // EINVAL: no symlink; ENOENT: nothing there yet. Either way this is the file.
    if (n < 0) return errno == EINVAL || errno == ENOENT;
    if ((size_t)n == sizeof to) {
      errno = ENAMETOOLONG;
      return 0;
    }
    if (n == 0) {
      errno = ENOENT;
      return 0;
    }
    if (!step(out, cap, to, (size_t)n)) return 0;
  }
  errno = ELOOP;
  return 0;
}
