// Advisory locks: every lock the program takes is taken by lock_take, and
// the lock beside a file being edited is a file of its own, removed again
// on release so that lock files do not pile up.
#ifndef VORLIX_SYS_LOCK_FILE_H
#define VORLIX_SYS_LOCK_FILE_H

#include <signal.h>
#include <stddef.h>

#include <string>

#include "sys/error.h"
#include "sys/out_of_memory.h"
#include "sys/unique_fd.h"

// How a lock take meets a lock another holds. A wait gives up too
// (EWOULDBLOCK) after g_seams.lock_wait_limit_ms (sys/seams.h).
struct LockWait {
  int at_once;                   // 1: give up at once (EWOULDBLOCK) rather than wait
  volatile sig_atomic_t* stop;   // while waiting: give up (EINTR) once *stop is set; may be NULL
};
const LockWait kLockWait = {0, NULL};    // wait for the holder
const LockWait kLockAtOnce = {1, NULL};  // or give up at once

// Takes a shared or an exclusive flock on fd.
int lock_take(int fd, int shared, LockWait wait, SysError* err);

// 1 when `path` still names the file that fd has open (`follow`: through a
// symlink at the path). A holder that releases the file, or a fold that moves
// it aside, leaves whoever opened it before holding a file nobody reads.
int still_named(int fd, const char* path, int follow);

// The lock file's name for `target`: target + ".lock".
std::string lock_file_path(const char* target);

// The exclusive lock on a lock file, held while its owner lives: it goes,
// and the lock file with it, in the destructor.
class FileLock {
 public:
  FileLock() = default;
  FileLock(FileLock&& other) noexcept = default;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { release(); }

  bool held() const { return fd_.valid(); }
  int descriptor() const { return fd_.get(); }
  int dir_fd() const { return dir_.get(); }
  // Removes the lock file and lets the lock go now.
  void release();
  // Closes this process's descriptor but leaves the lock file: the lock
  // was handed, with a copy of the descriptor, to a process that goes on
  // holding it and releases it itself.
  void hand_over() {
    flight_.end();
    fd_.reset();
  }

 private:
  friend FileLock take_lock_in(UniqueFd dir, std::string name, const char* lock_path, LockWait wait,
                          SysError* err);
  UniqueFd dir_;  // where the lock file is, reached once (sys/path_walk.h)
  std::string name_;
  UniqueFd fd_;   // holds the lock; invalid when none is held
  InFlightFile flight_;  // the lock file, removed should memory run out while it is held
};

// Takes the exclusive lock on the lock file at `lock_path`, made when
// missing. None is held (held() is false) when the take failed, with *err
// set; a wait that gave up, or a lock file that cannot be opened (another
// user's, say), says so with the lock file's name in err->step.
FileLock lock_file_take(const char* lock_path, LockWait wait, SysError* err);

// The same for the lock file `name` in a directory already reached
// (sys/path_walk.h), so that nothing is looked up by its path again;
// `lock_path` names it in messages.
FileLock lock_file_take_at(const UniqueFd& dir, const char* name, const char* lock_path, LockWait wait,
                           SysError* err);

#endif
