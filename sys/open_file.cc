#include "sys/open_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include "sys/link_target.h"
#include "sys/path.h"
#include "sys/path_walk.h"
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

// What a file that is not a regular one is, as a message says it.
static const char* not_a_file(mode_t mode) {
  if (S_ISFIFO(mode)) return "it is a FIFO, not a file of ours";
  if (S_ISCHR(mode)) return "it is a character device, not a file of ours";
  if (S_ISBLK(mode)) return "it is a block device, not a file of ours";
  if (S_ISSOCK(mode)) return "it is a socket, not a file of ours";
  return "it is not a regular file, so not a file of ours";
}

// The open file is a regular one of ours, in a directory of ours: refused otherwise.
static int usable(int fd, const UniqueFd& dir, FileUse use, struct stat* st, SysError* err) {
  if (fstat(fd, st) != 0) return sys_fail(err, errno, step_for(use));
  if (S_ISDIR(st->st_mode)) return sys_fail(err, EISDIR, step_for(use));
  if (!S_ISREG(st->st_mode)) return sys_fail_why(err, EINVAL, step_for(use), not_a_file(st->st_mode));
  if (!owner_trusted(st->st_uid, geteuid())) return sys_fail(err, EACCES, "will not use another user's file");
  if (!dir_trusted(dir, err)) return 0;
  int fl = fcntl(fd, F_GETFL);
  return (fl >= 0 && fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == 0) || sys_fail(err, errno, step_for(use));
}

UniqueFd open_file_at(const UniqueFd& dir, const char* name, FileUse use, struct stat* st, SysError* err) {
  // Before the open, which may make the file: nothing of ours is made in
  // a directory that is refused.
  if (!dir_trusted(dir, err)) return UniqueFd();
  UniqueFd fd(openat(dir.get(), name, flags_for(use), 0600));
  // ENXIO: a FIFO opened for writing that nobody reads (or a device
  // without its driver).
  if (!fd.valid() && errno == ENXIO) {
    struct stat there;
    const char* why = fstatat(dir.get(), name, &there, AT_SYMLINK_NOFOLLOW) == 0 ? not_a_file(there.st_mode) : NULL;
    sys_fail_why(err, EINVAL, step_for(use), why);
    return UniqueFd();
  }
  if (!fd.valid()) {
    sys_fail(err, errno, step_for(use));
    return UniqueFd();
  }
  struct stat own;
  if (!usable(fd.get(), dir, use, st ? st : &own, err)) return UniqueFd();
  return fd;
}

UniqueFd open_file(const char* path, FileUse use, struct stat* st, SysError* err) {
  std::string real;
  if (use == FILE_READ) {
    if (!link_target(path, &real, err)) return UniqueFd();
    path = real.c_str();
  }
  PathParent at;
  SysError why = {0, NULL};
  if (!reach_parent(path, MakeDirs::kNo, &at, &why)) {
    sys_fail_why(err, why.code, why.step ? why.step : step_for(use), why.why);
    return UniqueFd();
  }
  return open_file_at(at.dir, at.name.c_str(), use, st, err);
}

// Random letters and digits in place of the template's XXXXXX. Written
// here rather than left to mkostemp, which takes a path: the file is made
// in the directory already reached. A name that is taken is tried again.
static void fill_suffix(char* x) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static unsigned counter;
  unsigned char r[6];
  if (getentropy(r, sizeof r) != 0)
    for (size_t i = 0; i < sizeof r; i++) r[i] = (unsigned char)((unsigned)getpid() * 131 + ++counter * 7 + i);
  for (size_t i = 0; i < sizeof r; i++) x[i] = kChars[r[i] % (sizeof kChars - 1)];
}

static const char kTempStep[] = "cannot make the temporary file";

UniqueFd open_new_temp_at(const UniqueFd& dir, std::string* name, InFlightFile* flight, SysError* err) {
  size_t n = name->size();
  if (n < 6 || name->compare(n - 6, 6, "XXXXXX") != 0) {
    sys_fail(err, EINVAL, kTempStep);
    return UniqueFd();
  }
  if (!dir_trusted(dir, err)) return UniqueFd();
  for (int tries = 0; tries < 100; tries++) {
    fill_suffix(&(*name)[n - 6]);
    UniqueFd fd(openat(dir.get(), name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid() && errno == EEXIST) continue;
    if (!fd.valid()) {
      sys_fail(err, errno, kTempStep);
      return UniqueFd();
    }
    if (flight) *flight = InFlightFile(dir.get(), name->c_str());
    // Nobody else knows the file yet, so the lock is had at once.
    (void)flock(fd.get(), LOCK_EX | LOCK_NB);
    return fd;
  }
  sys_fail(err, EEXIST, kTempStep);
  return UniqueFd();
}

UniqueFd open_new_temp(std::string* templ, SysError* err) {
  PathParent at;
  SysError why = {0, NULL};
  if (!reach_parent(templ->c_str(), MakeDirs::kNo, &at, &why)) {
    sys_fail_why(err, why.code, why.step ? why.step : kTempStep, why.why);
    return UniqueFd();
  }
  // Not registered: the directory's descriptor goes with `at`.
  UniqueFd fd = open_new_temp_at(at.dir, &at.name, NULL, err);
  if (fd.valid()) templ->replace(templ->size() - 6, 6, at.name, at.name.size() - 6, 6);
  return fd;
}
