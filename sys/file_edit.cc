#include "sys/file_edit.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sys/dirs.h"
#include "sys/link_target.h"
#include "sys/lock_file.h"
#include "sys/read_whole.h"
#include "sys/write_all.h"

const FileIo kSystemFileIo = {read, write, fsync, rename};

static int fail(FileEdit* e, int error, const char* failed) {
  e->error = error;
  e->failed = failed;
  return 0;
}

// Reads the target whole, or notes that it does not exist yet.
static int read_target(FileEdit* e, mode_t new_mode) {
  // O_NONBLOCK: a FIFO put in the file's place must not hang the command.
  int fd = open(e->target, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT) {
    e->data = (char*)malloc(1);
    if (!e->data) return fail(e, ENOMEM, "cannot read");
    e->existed = 0;
    e->mode = new_mode;
    return 1;
  }
  if (fd < 0) return fail(e, errno, "cannot read");
  struct stat st;
  int ok = 0;
  if (fstat(fd, &st) != 0)
    fail(e, errno, "cannot read");
  else if (!S_ISREG(st.st_mode))
    fail(e, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "cannot read");
  else
    ok = read_whole(fd, e->io->read, (size_t)st.st_size, &e->data, &e->len) ||
         fail(e, errno, "cannot read");
  close(fd);
  if (!ok) return 0;
  e->existed = 1;
  e->mode = st.st_mode & 07777;
  e->uid = st.st_uid;
  e->gid = st.st_gid;
  return 1;
}

static int begin(FileEdit* e, const char* path, mode_t new_mode, const FileIo* io, int no_wait) {
  memset(e, 0, sizeof *e);
  e->lock_fd = -1;
  e->io = io ? io : &kSystemFileIo;
  e->uid = (uid_t)-1;
  e->gid = (gid_t)-1;
  if (!link_target(path, e->target, sizeof e->target)) return fail(e, errno, "cannot follow the link");
  char dir[FILE_EDIT_PATH_MAX];
  path_dir(e->target, dir);
  // Only a file that does not exist yet can be missing its directory.
  if (access(e->target, F_OK) != 0 && errno == ENOENT && !make_dirs(dir))
    return fail(e, errno, "cannot make the directory");
  char lock[FILE_EDIT_PATH_MAX];
  if (!lock_file_path(e->target, lock, sizeof lock)) return fail(e, errno, "cannot lock");
  e->lock_fd = lock_file_take(lock, no_wait);
  if (e->lock_fd < 0) return fail(e, errno, "cannot lock");
  if (!read_target(e, new_mode)) {
    lock_file_release(lock, e->lock_fd);
    e->lock_fd = -1;
    return 0;
  }
  return 1;
}

int file_edit_begin(FileEdit* e, const char* path, mode_t new_mode, const FileIo* io) {
  return begin(e, path, new_mode, io, 0);
}

int file_edit_try_begin(FileEdit* e, const char* path, mode_t new_mode, const FileIo* io) {
  return begin(e, path, new_mode, io, 1);
}

// A temporary file beside the target, ".<name>.XXXXXX", with the mode and
// owner the target is to have. Returns its fd, or -1 with errno set.
static int make_temp(const FileEdit* e, char* temp, size_t cap) {
  const char* slash = strrchr(e->target, '/');
  size_t dir_len = slash ? (size_t)(slash - e->target) + 1 : 0;
  const char* name = e->target + dir_len;
  int w = snprintf(temp, cap, "%.*s.%s.XXXXXX", (int)dir_len, e->target, name);
  if (w < 0 || (size_t)w >= cap) {
    errno = ENAMETOOLONG;
    return -1;
  }
  // mkostemp opens with O_CREAT | O_EXCL, mode 0600.
  int fd = mkostemp(temp, O_CLOEXEC);
  if (fd < 0) return -1;
  // Kept where we may: a user cannot give a file away, root editing for
  // them can. A new file has -1 here, which changes nothing.
  (void)!fchown(fd, e->uid, e->gid);
  if (fchmod(fd, e->mode) != 0) {
    int saved = errno;
    close(fd);
    unlink(temp);
    errno = saved;
    return -1;
  }
  return fd;
}

// Writes, syncs and renames the temporary file over the target. On failure
// the temporary file is gone and the target untouched.
static int replace(FileEdit* e, const char* data, size_t len) {
  char temp[FILE_EDIT_PATH_MAX + 16];
  int fd = make_temp(e, temp, sizeof temp);
  if (fd < 0) return fail(e, errno, "cannot make the temporary file");
  const char* failed = NULL;
  if (!write_all_with(e->io->write, fd, data, len))
    failed = "cannot write";
  else if (e->io->fsync(fd) != 0)
    failed = "cannot sync";
  int saved = errno;
  // A close error is a write the file system could not finish (NFS, quota).
  if (close(fd) != 0 && !failed) {
    failed = "cannot write";
    saved = errno;
  }
  if (!failed && e->io->rename(temp, e->target) != 0) {
    failed = "cannot rename";
    saved = errno;
  }
  if (failed) {
    unlink(temp);
    return fail(e, saved, failed);
  }
  return 1;
}

// Makes the rename itself durable. The new file is in place already, so
// a directory that cannot be synced (some file systems refuse) is no failure.
static void sync_dir(const char* target) {
  char dir[FILE_EDIT_PATH_MAX];
  path_dir(target, dir);
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

int file_edit_commit(FileEdit* e, const char* data, size_t len) {
  if (e->lock_fd < 0) return fail(e, EBADF, "cannot lock");
  sigset_t ending, old;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  sigaddset(&ending, SIGQUIT);
  // Ctrl+C between making the temporary file and the rename would leave it behind.
  sigprocmask(SIG_BLOCK, &ending, &old);
  int ok = replace(e, data, len);
  if (ok) sync_dir(e->target);
  sigprocmask(SIG_SETMASK, &old, NULL);
  return ok;
}

void file_edit_end(FileEdit* e) {
  if (e->lock_fd >= 0) {
    char lock[FILE_EDIT_PATH_MAX];
    if (lock_file_path(e->target, lock, sizeof lock))
      lock_file_release(lock, e->lock_fd);
    else
      close(e->lock_fd);
    e->lock_fd = -1;
  }
  free(e->data);
  e->data = NULL;
  e->len = 0;
}
