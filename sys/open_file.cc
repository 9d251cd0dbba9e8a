#include "sys/open_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

static int flags_for(FileUse use) {
  switch (use) {
    case FILE_READ:
      return O_RDONLY;
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
    case FILE_READ_REGULAR:
      return O_RDONLY | O_NONBLOCK;
    case FILE_APPEND:
      return O_WRONLY | O_APPEND | O_CREAT;
    case FILE_LOCK:
      return O_RDWR | O_CREAT | O_NOFOLLOW;
  }
  return O_RDONLY;
}

static const char* step_for(FileUse use) {
  if (use == FILE_APPEND) return "cannot write";
  if (use == FILE_LOCK) return "cannot lock";
  return "cannot read";
}

int open_file(const char* path, FileUse use, struct stat* st, SysError* err) {
  int fd = open(path, flags_for(use) | O_CLOEXEC, 0600);
  if (fd < 0) return sys_fail(err, errno, step_for(use)), -1;
  struct stat own;
  if (!st && use != FILE_READ_REGULAR) return fd;
  if (!st) st = &own;
  int code = 0;
  if (fstat(fd, st) != 0)
    code = errno;
  else if (use == FILE_READ_REGULAR && !S_ISREG(st->st_mode))
    code = S_ISDIR(st->st_mode) ? EISDIR : EINVAL;
  if (code == 0) return fd;
  close(fd);
  return sys_fail(err, code, step_for(use)), -1;
}

int open_new_temp(char* templ, SysError* err) {
  // mkostemp opens with O_CREAT | O_EXCL, mode 0600.
  int fd = mkostemp(templ, O_CLOEXEC);
  if (fd < 0) return sys_fail(err, errno, "cannot make the temporary file"), -1;
  return fd;
}
