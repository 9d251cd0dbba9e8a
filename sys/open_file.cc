#include "sys/open_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include "sys/link_target.h"
#include "sys/path.h"
#include "sys/trust.h"

// O_NONBLOCK: opening a FIFO would wait for its other end; it is cleared
// once the file is known to be a regular one.
static int flags_for(FileUse use) {
  int always = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  switch (use) {
    case FILE_READ:
    case FILE_READ_HERE:
      return O_RDONLY | always;
    case FILE_APPEND:
      return O_WRONLY | O_APPEND | O_CREAT | always;
    case FILE_LOCK:
      return O_RDWR | O_CREAT | always;
  }
  return O_RDONLY | always;
}

static const char* step_for(FileUse use) {
  if (use == FILE_APPEND) return "cannot write";
  if (use == FILE_LOCK) return "cannot lock";
  return "cannot read";
}

// The open file is a regular one of ours: refused otherwise.
static int usable(int fd, const char* path, FileUse use, struct stat* st, SysError* err) {
  if (fstat(fd, st) != 0) return sys_fail(err, errno, step_for(use));
  if (!S_ISREG(st->st_mode)) return sys_fail(err, S_ISDIR(st->st_mode) ? EISDIR : EINVAL, step_for(use));
  if (!file_trusted(path, st, err)) return 0;
  int fl = fcntl(fd, F_GETFL);
  return (fl >= 0 && fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == 0) || sys_fail(err, errno, step_for(use));
}

int open_file(const char* path, FileUse use, struct stat* st, SysError* err) {
  char real[SYS_PATH_MAX];
  if (use == FILE_READ) {
    if (!link_target(path, real, sizeof real, err)) return -1;
    path = real;
  }
  // Before the open, which may make the file: nothing of ours is made in
  // a directory that is refused.
  if (!dir_of_trusted(path, err)) return -1;
  int fd = open(path, flags_for(use), 0600);
  // ENXIO: a FIFO opened for writing that nobody reads.
  if (fd < 0) return sys_fail(err, errno == ENXIO ? EINVAL : errno, step_for(use)), -1;
  struct stat own;
  if (usable(fd, path, use, st ? st : &own, err)) return fd;
  close(fd);
  return -1;
}

int open_new_temp(char* templ, SysError* err) {
  // mkostemp opens with O_CREAT | O_EXCL, mode 0600.
  int fd = mkostemp(templ, O_CLOEXEC);
  if (fd < 0) return sys_fail(err, errno, "cannot make the temporary file"), -1;
  // Nobody else knows the file yet, so the lock is had at once.
  (void)flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}
