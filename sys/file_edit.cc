#include "sys/file_edit.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sys/dirs.h"
#include "sys/file_io.h"
#include "sys/link_target.h"
#include "sys/mapped_file.h"
#include "sys/open_file.h"
#include "sys/out_of_memory.h"
#include "sys/path.h"
#include "sys/path_walk.h"
#include "sys/temp_files.h"

const FileIo kSystemFileIo = {read, write, fsync, renameat};

// The status the commit keeps.
static void took(FileEdit* e, const struct stat* st) {
  e->existed = 1;
  e->st = *st;
  e->mode = st->st_mode & 07777;
  e->uid = st->st_uid;
  e->gid = st->st_gid;
}

// Reads (or maps) the target whole, or notes that it does not exist yet.
static int read_target(FileEdit* e, mode_t new_mode, int map, SysError* err) {
  struct stat st;
  SysError open_err = {0, NULL};
  UniqueFd fd = open_file_at(e->dir, e->name.c_str(), FILE_READ_HERE, &st, &open_err);
  if (!fd.valid() && open_err.code == ENOENT) {
    // Never NULL, so that callers may read it as an empty string.
    if (!e->bytes.try_reserve(1)) out_of_memory_end();
    e->data = e->bytes.data();
    e->existed = 0;
    e->mode = new_mode;
    return 1;
  }
  if (!fd.valid()) return sys_fail_why(err, open_err.code, open_err.step, open_err.why);
  SysError why = {0, NULL};
  if (map) {
    if (!map_file(fd.get(), (size_t)st.st_size, &e->map, &why)) {
      // Address space refused is memory running out, whatever asked for it.
      if (why.code == ENOMEM) out_of_memory_end();
      return sys_fail_why(err, why.code, "cannot read", why.why);
    }
    e->data = e->map.data;
    e->len = e->map.len;
  } else {
    if (!read_whole(fd.get(), e->io->read, (size_t)st.st_size, &e->bytes, &why)) {
      if (why.code == ENOMEM) out_of_memory_end();
      e->bytes = Bytes();
      return sys_fail_why(err, why.code, "cannot read", why.why);
    }
    e->data = e->bytes.data();
    e->len = e->bytes.size();
  }
  took(e, &st);
  return 1;
}

static int begin(FileEdit* e, const char* path, mode_t new_mode, LockWait wait, const FileIo* io,
                 int map, SysError* err) {
  *e = FileEdit();
  if (io) e->io = io;
  if (!link_target(path, &e->target, err)) return 0;
  const char* target = e->target.c_str();
  // Only a file that does not exist yet can be missing its directory.
  if (access(target, F_OK) != 0 && errno == ENOENT && !make_dirs(path_dir(target).c_str(), err)) return 0;
  PathParent at;
  SysError why = {0, NULL};
  if (!reach_parent(target, MakeDirs::kNo, &at, &why))
    return sys_fail_why(err, why.code, why.step ? why.step : "cannot read", why.why);
  e->dir = std::move(at.dir);
  e->name = std::move(at.name);
  e->lock = lock_file_take_at(e->dir, (e->name + ".lock").c_str(), lock_file_path(target).c_str(), wait, err);
  if (!e->lock.held()) return 0;
  if (!read_target(e, new_mode, map, err)) {
    e->lock.release();
    return 0;
  }
  remove_left_temps(target);
  return 1;
}

int file_edit_begin(FileEdit* e, const char* path, mode_t new_mode, LockWait wait, const FileIo* io,
                    SysError* err) {
  return begin(e, path, new_mode, wait, io, 0, err);
}

int file_edit_begin_mapped(FileEdit* e, const char* path, mode_t new_mode, LockWait wait,
                           const FileIo* io, SysError* err) {
  return begin(e, path, new_mode, wait, io, 1, err);
}

// A temporary file beside the target, ".<name>.XXXXXX", with the mode and
// owner the target is to have, or none.
static UniqueFd make_temp(const FileEdit* e, std::string* temp, InFlightFile* flight, SysError* err) {
  *temp = "." + e->name + ".XXXXXX";
  UniqueFd fd = open_new_temp_at(e->dir, temp, flight, err);
  if (!fd.valid()) return fd;
  // The owner is kept or the edit fails: a file that silently became the
  // editor's would change hands. A new file has -1 here, which changes nothing.
  if (fchown(fd.get(), e->uid, e->gid) != 0 || fchmod(fd.get(), e->mode) != 0) {
    sys_fail(err, errno, "cannot make the temporary file");
    fd.reset();
    flight->end();
    unlinkat(e->dir.get(), temp->c_str(), 0);
  }
  return fd;
}

// Syncs the target's directory, so that a rename into it lasts; one that
// cannot be synced (some file systems refuse) is no failure.
static void sync_dir(const FileEdit* e) {
  UniqueFd listing = open_listing(e->dir);
  if (listing.valid()) (void)fsync(listing.get());
}

enum { SINK_BUFFER = 1 << 18 };

static int sink_flush(FileSink* s) {
  if (s->err.code) return 0;
  if (!s->buf.empty() && !write_all_with(s->io->write, s->fd, s->buf.data(), s->buf.size(), &s->err))
    return 0;
  s->buf.clear();
  return 1;
}

static void touch_pages(const char* data, size_t len) {
  volatile char sink = 0;
  for (size_t at = 0; at < len; at += 4096) sink = sink + data[at];
}

int file_sink_write(FileSink* s, const char* data, size_t len) {
  if (s->err.code) return 0;
  size_t cap = s->buf.capacity();
  if (len > cap - s->buf.size()) {
    if (!sink_flush(s)) return 0;
    // A long piece goes as it is rather than through the buffer, in pieces
    // of the buffer's size: the page cache takes tens of MB written that way
    // in half the time it takes them in one call (20 against 45 ms for 69 MB).
    if (len >= cap / 2) {
      for (size_t done = 0; done < len; done += cap) {
        size_t n = len - done < cap ? len - done : cap;
        if (write_all_with(s->io->write, s->fd, data + done, n, &s->err)) continue;
        // A piece of a map whose file was cut short fails with EFAULT;
        // reading it raises the SIGBUS that the map's reader is guarded
        // against, which then says what happened.
        if (s->err.code == EFAULT) touch_pages(data + done, n);
        return 0;
      }
      return 1;
    }
  }
  // Within the capacity: this never grows the buffer.
  s->buf.append(data, len);
  return 1;
}

// Writes, syncs and renames the temporary file over the target. On failure
// the temporary file is gone and the target untouched.
static int replace(FileEdit* e, int (*produce)(FileSink*, void*), void* ctx, SysError* err) {
  std::string temp;
  FileSink sink = {-1, e->io, Bytes(), {0, NULL}};
  if (!sink.buf.try_reserve(SINK_BUFFER)) out_of_memory_end();
  InFlightFile flight;
  UniqueFd fd = make_temp(e, &temp, &flight, err);
  if (!fd.valid()) return 0;
  sink.fd = fd.get();
  SysError failed = {0, NULL};
  int given_up = !produce(&sink, ctx);
  if (!given_up) sink_flush(&sink);
  sink.buf = Bytes();
  if (sink.err.code) failed = sink.err;
  if (!failed.code && !given_up && e->io->fsync(fd.get()) != 0) sys_fail(&failed, errno, "cannot sync");
  // A close error is a write the file system could not finish (NFS, quota).
  if (fd.close() != 0 && !failed.code) sys_fail(&failed, errno, "cannot write");
  flight.end();
  if (!failed.code && !given_up &&
      e->io->renameat(e->dir.get(), temp.c_str(), e->dir.get(), e->name.c_str()) != 0)
    sys_fail(&failed, errno, "cannot rename");
  if (failed.code || given_up) {
    unlinkat(e->dir.get(), temp.c_str(), 0);
    if (!failed.code) *err = SysError{0, NULL};
    return failed.code ? sys_fail_why(err, failed.code, failed.step, failed.why) : 0;
  }
  return 1;
}

int file_edit_commit_with(FileEdit* e, int (*produce)(FileSink*, void*), void* ctx, SysError* err) {
  if (!e->lock.held()) return sys_fail(err, EBADF, "cannot lock");
  sigset_t ending, old;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  sigaddset(&ending, SIGQUIT);
  // Ctrl+C between making the temporary file and the rename would leave it behind.
  sigprocmask(SIG_BLOCK, &ending, &old);
  int ok = replace(e, produce, ctx, err);
  if (ok) sync_dir(e);
  sigprocmask(SIG_SETMASK, &old, NULL);
  return ok;
}

struct WholeBuffer {
  const char* data;
  size_t len;
};

static int write_buffer(FileSink* out, void* ctx) {
  const WholeBuffer* b = (const WholeBuffer*)ctx;
  return write_all_with(out->io->write, out->fd, b->data, b->len, &out->err);
}

int file_edit_commit(FileEdit* e, const char* data, size_t len, SysError* err) {
  WholeBuffer b = {data, len};
  return file_edit_commit_with(e, write_buffer, &b, err);
}

int file_edit_remove(FileEdit* e, SysError* err) {
  if (!e->lock.held()) return sys_fail(err, EBADF, "cannot lock");
  if (unlinkat(e->dir.get(), e->name.c_str(), 0) != 0) return sys_fail(err, errno, "cannot remove");
  sync_dir(e);
  return 1;
}
