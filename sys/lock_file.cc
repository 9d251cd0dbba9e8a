#include "sys/lock_file.h"

#include <errno.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "sys/open_file.h"

// Each retry means another holder released (and removed) the file we had
// opened; this only bounds a file system that never agrees with itself.
enum { MAX_TRIES = 10000 };

// How often a wait that can be stopped looks again.
static const struct timespec kPollPause = {0, 10 * 1000 * 1000};

int lock_take(int fd, int shared, LockWait wait, SysError* err) {
  int op = shared ? LOCK_SH : LOCK_EX;
  // A wait that a flag may end polls, since flock cannot watch the flag.
  int poll = !wait.at_once && wait.stop;
  for (;;) {
    if (flock(fd, op | (wait.at_once || poll ? LOCK_NB : 0)) == 0) return 1;
    if (errno == EINTR) continue;
    if (!poll || errno != EWOULDBLOCK || *wait.stop) return sys_fail(err, errno, "cannot lock");
    nanosleep(&kPollPause, NULL);
    if (*wait.stop) return sys_fail(err, EINTR, "cannot lock");
  }
}

int still_named(int fd, const char* path, int follow) {
  struct stat held, named;
  if (fstat(fd, &held) != 0 || (follow ? stat(path, &named) : lstat(path, &named)) != 0) return 0;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int lock_file_path(const char* target, char* out, size_t cap, SysError* err) {
  int w = snprintf(out, cap, "%s.lock", target);
  return (w >= 0 && (size_t)w < cap) || sys_fail(err, ENAMETOOLONG, "cannot lock");
}

int lock_file_take(const char* lock_path, LockWait wait, SysError* err) {
  for (int tries = 0; tries < MAX_TRIES; tries++) {
    int fd = open_file(lock_path, FILE_LOCK, NULL, err);
    if (fd < 0) return -1;
    if (!lock_take(fd, 0, wait, err)) {
      close(fd);
      return -1;
    }
    // A releasing holder unlinks the path before closing, so a waiter may
    // wake on a file nobody else will ever lock again.
    if (still_named(fd, lock_path, 0)) return fd;
    close(fd);
  }
  return sys_fail(err, EAGAIN, "cannot lock"), -1;
}

void lock_file_release(const char* lock_path, int fd) {
  if (fd < 0) return;
  // Unlinked while still held: whoever waits on this file then sees it is
  // no longer the lock and opens the new one.
  unlink(lock_path);
  close(fd);
}
