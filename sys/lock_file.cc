#include "sys/lock_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "sys/clock.h"
#include "sys/link_target.h"
#include "sys/open_file.h"
#include "sys/path_walk.h"
#include "sys/seams.h"

// Each retry means another holder released (and removed) the file we had
// opened; this only bounds a file system that never agrees with itself.
enum { MAX_TRIES = 10000 };

// How often a wait looks again.
static const struct timespec kPollPause = {0, 10 * 1000 * 1000};

int lock_take(int fd, int shared, LockWait wait, SysError* err) {
  int op = (shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  // A wait polls, since flock can neither watch a flag nor give up by itself.
  long long give_up = clock_ns() + g_seams.lock_wait_limit_ms * 1000000LL;
  for (;;) {
    if (flock(fd, op) == 0) return 1;
    if (errno == EINTR) continue;
    if (wait.at_once || errno != EWOULDBLOCK) return sys_fail(err, errno, "cannot lock");
    if (wait.stop && *wait.stop) return sys_fail(err, EINTR, "cannot lock");
    if (clock_ns() >= give_up) return sys_fail(err, EWOULDBLOCK, "cannot lock");
    nanosleep(&kPollPause, NULL);
  }
}

// The step of a wait that gave up, naming the lock file; the caller's
// message goes on with the file it meant to change.
static std::string gave_up(const char* lock_path) {
  return "gave up after " + std::to_string(g_seams.lock_wait_limit_ms / 1000) + " s waiting for the lock file " +
         lock_path + " beside";
}

// The step of an open of the lock file that failed ("will not use another
// user's file"), naming the lock file, which the caller's message would not.
static std::string open_failed(const char* step, const char* lock_path) {
  return std::string(step ? step : "cannot lock") + " " + lock_path + ", the lock file beside";
}

int still_named(int fd, const char* path, int follow) {
  std::string real;
  if (follow && !link_target(path, &real, NULL)) return 0;
  PathParent at;
  struct stat held, named;
  if (!reach_parent(follow ? real.c_str() : path, MakeDirs::kNo, &at, NULL) || fstat(fd, &held) != 0 ||
      fstatat(at.dir.get(), at.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
    return 0;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

std::string lock_file_path(const char* target) { return std::string(target) + ".lock"; }

// Whether `name` in `dir` still names the file fd has open.
static int still_named_at(int fd, const UniqueFd& dir, const char* name) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && fstatat(dir.get(), name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    dir_ = std::move(other.dir_);
    name_ = std::move(other.name_);
    fd_ = std::move(other.fd_);
    flight_ = std::move(other.flight_);
  }
  return *this;
}

void FileLock::release() {
  if (!fd_.valid()) return;
  flight_.end();
  // Unlinked while still held: whoever waits on this file then sees it is
  // no longer the lock and opens the new one.
  if (dir_.valid()) (void)unlinkat(dir_.get(), name_.c_str(), 0);
  fd_.reset();
}

FileLock take_lock_in(UniqueFd dir, std::string name, const char* lock_path, LockWait wait, SysError* err) {
  FileLock lock;
  for (int tries = 0; tries < MAX_TRIES; tries++) {
    SysError opening = {0, NULL};
    UniqueFd fd(open_file_at(dir, name.c_str(), FILE_LOCK, NULL, &opening));
    if (!fd.valid()) {
      sys_fail_composed(err, opening.code, open_failed(opening.step, lock_path), opening.why);
      return lock;
    }
    SysError why = {0, NULL};
    if (!lock_take(fd.get(), 0, wait, &why)) {
      int waited = why.code == EWOULDBLOCK && !wait.at_once;
      if (waited)
        sys_fail_composed(err, why.code, gave_up(lock_path), why.why);
      else
        sys_fail_why(err, why.code, why.step, why.why);
      return lock;
    }
    // A releasing holder unlinks the path before closing, so a waiter may
    // wake on a file nobody else will ever lock again.
    if (still_named_at(fd.get(), dir, name.c_str())) {
      lock.dir_ = std::move(dir);
      lock.name_ = std::move(name);
      lock.fd_ = std::move(fd);
      lock.flight_ = InFlightFile(lock.dir_.get(), lock.name_.c_str());
      return lock;
    }
  }
  sys_fail(err, EAGAIN, "cannot lock");
  return lock;
}

FileLock lock_file_take_at(const UniqueFd& dir, const char* name, const char* lock_path, LockWait wait,
                           SysError* err) {
  // A copy of the directory's descriptor of the lock's own, for the release.
  UniqueFd own(fcntl(dir.get(), F_DUPFD_CLOEXEC, 0));
  if (!own.valid()) {
    sys_fail(err, errno, "cannot lock");
    return FileLock();
  }
  return take_lock_in(std::move(own), name, lock_path, wait, err);
}

FileLock lock_file_take(const char* lock_path, LockWait wait, SysError* err) {
  PathParent at;
  SysError why = {0, NULL};
  if (!reach_parent(lock_path, MakeDirs::kNo, &at, &why)) {
    sys_fail_composed(err, why.code, open_failed(why.step, lock_path), why.why);
    return FileLock();
  }
  return take_lock_in(std::move(at.dir), std::move(at.name), lock_path, wait, err);
}
