#include "sys/lock_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Each retry means another holder released (and removed) the file we had
// opened; this only bounds a file system that never agrees with itself.
enum { MAX_TRIES = 10000 };

int lock_file_path(const char* target, char* out, size_t cap) {
  int w = snprintf(out, cap, "%s.lock", target);
  if (w < 0 || (size_t)w >= cap) {
    errno = ENAMETOOLONG;
    return 0;
  }
  return 1;
}

static int lock_fd(int fd, int no_wait) {
  int r;
  do r = flock(fd, LOCK_EX | (no_wait ? LOCK_NB : 0));
  while (r != 0 && errno == EINTR);
  return r == 0;
}

// 1 when the path still names the file that fd has open: a releasing
// holder unlinks the path before closing, so a waiter may wake on a file
// nobody else will ever lock again.
static int still_named(int fd, const char* path) {
  struct stat held, named;
  if (fstat(fd, &held) != 0 || lstat(path, &named) != 0) return 0;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int lock_file_take(const char* lock_path, int no_wait) {
  for (int tries = 0; tries < MAX_TRIES; tries++) {
    int fd = open(lock_path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    if (!lock_fd(fd, no_wait)) {
      int saved = errno;
      close(fd);
      errno = saved;
      return -1;
    }
    if (still_named(fd, lock_path)) return fd;
    close(fd);
  }
  errno = EAGAIN;
  return -1;
}

void lock_file_release(const char* lock_path, int fd) {
  if (fd < 0) return;
  // Unlinked while still held: whoever waits on this file then sees it is
  // no longer the lock and opens the new one.
  unlink(lock_path);
  close(fd);
}
