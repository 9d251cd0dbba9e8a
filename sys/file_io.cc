/*
 * Moves whole runs of bytes between descriptors and memory, retrying interrupted calls and going
 * on after short ones. read_file opens the path and hands read(2) and the file's size to
 * read_whole, which fills a Bytes through bytes_reserve. write_all hands write(2) to
 * write_all_with in the same way.
 */
#include "sys/file_io.h"

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sys/open_file.h"

// Growth at least doubles the capacity: with len and cap both 8, one more byte gives 16, not 9. If
// realloc fails, *b keeps its old block.
int bytes_reserve(Bytes* b, size_t more, SysError* err) {
  if (b->cap - b->len >= more) return 1;
  if (more > SIZE_MAX / 2 - b->len) return sys_fail(err, ENOMEM, "out of memory");
  size_t cap = b->len + more;
  if (cap < b->cap * 2) cap = b->cap * 2;
  char* grown = (char*)realloc(b->data, cap);
  if (!grown) return sys_fail(err, ENOMEM, "out of memory");
  b->data = grown;
  b->cap = cap;
  return 1;
}

void bytes_free(Bytes* b) {
  free(b->data);
  *b = Bytes{NULL, 0, 0};
}

int read_whole(int fd, ReadFn read_fn, size_t size_hint, Bytes* out, SysError* err) {
  // One byte over the size, so that the end is seen without growing.
  if (!bytes_reserve(out, size_hint < SIZE_MAX / 4 ? size_hint + 1 : 1, NULL))
    return sys_fail(err, ENOMEM, "cannot read");
  // A 5-byte file with hint 5 gets 6 bytes of room: one read brings 5, the next returns 0, and the
  // NUL lands in data[5].
  for (;;) {
    if (out->len == out->cap && !bytes_reserve(out, out->cap, NULL)) return sys_fail(err, ENOMEM, "cannot read");
    ssize_t n = read_fn(fd, out->data + out->len, out->cap - out->len);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return sys_fail(err, errno, "cannot read");
    if (n == 0) break;
    out->len += (size_t)n;
  }
  // The read that saw the end had room, so the NUL has too.
  out->data[out->len] = '\0';
  return 1;
}

int read_file(const char* path, Bytes* out, SysError* err) {
  struct stat st;
  int fd = open_file(path, FILE_READ, &st, err);
  if (fd < 0) return 0;
  int ok = read_whole(fd, read, st.st_size > 0 ? (size_t)st.st_size : 0, out, err);
  close(fd);
  return ok;
}

int write_all_with(ssize_t (*write_fn)(int fd, const void* buf, size_t n), int fd, const char* data,
                   size_t len, SysError* err) {
  // Bytes taken before a failure stay written.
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

int write_all(int fd, const char* data, size_t len, SysError* err) {
  return write_all_with(write, fd, data, len, err);
}
