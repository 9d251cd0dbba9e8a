/*
 * Loops that carry a transfer through to its end: a call cut short by a signal is repeated, and a
 * partial one goes on from where it stopped. The system call comes in as a function pointer, so
 * callers can put another in its place; read_file and write_all pass the real ones.
 */
#include "sys/file_io.h"

#include <errno.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sys/open_file.h"
#include "sys/unique_fd.h"

// Bytes already in *out stay in front, and `limit` counts only the new ones. A huge size_hint is
// ignored, which also keeps the + 1 from overflowing.
int read_whole(int fd, ReadFn read_fn, size_t size_hint, Bytes* out, SysError* err, size_t limit) {
  // One byte over the size, so that the end is seen without growing.
  if (!out->try_reserve(size_hint < SIZE_MAX / 4 ? size_hint + 1 : 1))
    return sys_fail(err, ENOMEM, "cannot read");
  size_t start = out->size();
  for (;;) {
    // Cannot go below zero, since no read asks for more than `left`. With a limit of 4 and reads
    // of 2 bytes it runs 4, 2, 0.
    size_t len = out->size(), left = limit - (len - start);
    if (left == 0) break;
    // Reserving as much again as is held doubles the buffer, so a long file costs few
    // reallocations.
    if (len == out->capacity() && !out->try_reserve(len)) return sys_fail(err, ENOMEM, "cannot read");
    size_t room = out->capacity() - len;
    ssize_t n = read_fn(fd, out->data() + len, room < left ? room : left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return sys_fail(err, errno, "cannot read");
    if (n == 0) break;
    out->set_size(len + (size_t)n);
  }
  // The read that saw the end had room, so the NUL has too; one stopped by
  // the limit may not.
  if (out->size() == out->capacity() && !out->try_reserve(1)) return sys_fail(err, ENOMEM, "cannot read");
  out->data()[out->size()] = '\0';
  return 1;
}

int read_file(const char* path, Bytes* out, SysError* err) {
  struct stat st;
  UniqueFd fd = open_file(path, FILE_READ, &st, err);
  return fd.valid() && read_whole(fd.get(), read, st.st_size > 0 ? (size_t)st.st_size : 0, out, err);
}

int write_all_with(ssize_t (*write_fn)(int fd, const void* buf, size_t n), int fd, const char* data,
                   size_t len, SysError* err) {
  while (len > 0) {
    ssize_t n = write_fn(fd, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return sys_fail(err, errno, "cannot write");
    if (n == 0) return sys_fail(err, ENOSPC, "cannot write");
    data += n;
    len -= (size_t)n;
  }
  return 1;
}

int append_whole_with(ssize_t (*write_fn)(int fd, const void* buf, size_t n), int fd, const char* data,
                      size_t len, SysError* err) {
  size_t done = 0;
  while (done < len) {
    ssize_t n = write_fn(fd, data + done, len - done);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) {
      done += (size_t)n;
      continue;
    }
    // Taken before lseek and fstat, which may overwrite errno.
    int code = n < 0 ? errno : ENOSPC;
    // An O_APPEND write leaves the offset at the end of what it wrote.
    off_t at = lseek(fd, 0, SEEK_CUR);
    struct stat st;
    // Cuts only while the file still ends where this write ended. With 3 old bytes and 3 written,
    // `at` and the size are 6 and the cut goes to 3; a later append by another writer makes the
    // size larger and stops it.
    if (done > 0 && at >= (off_t)done && fstat(fd, &st) == 0 && st.st_size == at)
      (void)!ftruncate(fd, at - (off_t)done);
    return sys_fail(err, code, "cannot write");
  }
  return 1;
}

int write_all(int fd, const char* data, size_t len, SysError* err) {
  return write_all_with(write, fd, data, len, err);
}
