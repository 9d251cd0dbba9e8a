// Read, change and write a file of the user's (the index, a start-up file)
// so that nothing is lost: under an advisory lock beside the file's real
// target, through a temporary file made with O_EXCL beside it, written,
// fsynced and renamed over the target. A symlinked file is written through,
// never replaced by a plain file; the mode is kept. Any failure leaves the
// old file whole and removes the temporary file.
#ifndef VORLIX_SYS_FILE_EDIT_H
#define VORLIX_SYS_FILE_EDIT_H

#include <stddef.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "sys/bytes.h"
#include "sys/error.h"
#include "sys/lock_file.h"
#include "sys/mapped_file.h"
#include "sys/unique_fd.h"

// The system calls an edit makes, so that tests can make them fail.
struct FileIo {
  ssize_t (*read)(int fd, void* buf, size_t n);
  ssize_t (*write)(int fd, const void* buf, size_t n);
  int (*fsync)(int fd);
  int (*renameat)(int from_dir, const char* from, int to_dir, const char* to);
};
extern const FileIo kSystemFileIo;

// An edit under way: it holds the lock and the file's bytes (read or
// mapped) until it goes, and its destructor gives back both.
struct FileEdit {
  FileEdit() = default;
  FileEdit(FileEdit&&) noexcept = default;
  FileEdit& operator=(FileEdit&&) noexcept = default;
  FileEdit(const FileEdit&) = delete;
  FileEdit& operator=(const FileEdit&) = delete;
  // The lock goes (its file too) before the contents and the directory.
  ~FileEdit() { lock.release(); }

  std::string target;         // the real file, symlinks followed
  UniqueFd dir;               // the target's directory, reached once (sys/path_walk.h)
  std::string name;           // the target's name in it: every step after begin goes through dir
  FileLock lock;              // not held until begin has taken it
  const char* data = nullptr; // the file's bytes when the edit began, in `bytes` or `map`
  size_t len = 0;
  Bytes bytes;                // what was read
  MappedFile map;             // or what was mapped (empty when the file is)
  int existed = 0;            // 0: the file did not exist (data is empty)
  struct stat st = {};        // the file's status as it was read, when it existed
  mode_t mode = 0;            // kept on commit; new_mode for a new file
  uid_t uid = (uid_t)-1;      // owner kept on commit where allowed; -1 for a new file
  gid_t gid = (gid_t)-1;
  const FileIo* io = &kSystemFileIo;  // unless a test sets another
};

// Follows `path` through symlinks to the real target, takes the lock
// beside it as `wait` says, and reads the target whole. A missing target
// reads as empty; its directory is made when missing, and a file made
// later gets `new_mode`. On failure no lock is held. `io` may be NULL for
// the system calls. *e is a fresh edit, or one whose lock and contents go
// back first.
int file_edit_begin(FileEdit* e, const char* path, mode_t new_mode, LockWait wait, const FileIo* io,
                    SysError* err);

// The same, but the target is mapped rather than read: its pages are read
// as they are touched and cost no memory of the process's own. Reading the
// map goes through run_map_guarded (sys/mapped_file.h).
int file_edit_begin_mapped(FileEdit* e, const char* path, mode_t new_mode, LockWait wait,
                           const FileIo* io, SysError* err);

// Where a streamed commit writes the new contents: small pieces gather in
// a buffer, large ones go straight to the temporary file.
struct FileSink {
  int fd;
  const FileIo* io;
  Bytes buf;     // gathers up to its capacity
  SysError err;  // the first failure; nothing is written after it
};
// Returns 0 once a write has failed.
int file_sink_write(FileSink* s, const char* data, size_t len);

// Replaces the target's contents with what `produce` writes to the sink,
// as file_edit_commit does. `produce` returns 0 to give up (the target
// stays as it was; *err has code 0 unless a write failed).
int file_edit_commit_with(FileEdit* e, int (*produce)(FileSink* out, void* ctx), void* ctx,
                          SysError* err);

// Replaces the target's contents with `data`. On failure the old file is
// whole and no temporary file is left. The signals that end a process from
// outside wait until the rename is done.
int file_edit_commit(FileEdit* e, const char* data, size_t len, SysError* err);

// Removes the target (a file the edit is to give back as never made).
int file_edit_remove(FileEdit* e, SysError* err);

#endif
