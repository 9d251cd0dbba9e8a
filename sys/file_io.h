// Moving bytes between files and memory: a file read whole, a buffer
// written whole.
#ifndef VORLIX_SYS_FILE_IO_H
#define VORLIX_SYS_FILE_IO_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include "sys/bytes.h"
#include "sys/error.h"

typedef ssize_t (*ReadFn)(int fd, void* buf, size_t n);

// Reads fd until its end with `read_fn` onto the end of *out, or until
// `limit` bytes have come (a file that grows while it is read ends where
// its size was); `size_hint` (the file's size, or 0) saves growing the
// buffer. The bytes are followed by a NUL that is no part of them, and
// data() is never NULL afterwards. Memory that runs out fails with ENOMEM.
int read_whole(int fd, ReadFn read_fn, size_t size_hint, Bytes* out, SysError* err, size_t limit = SIZE_MAX);

// Opens a file of ours as it stands and reads it whole into *out (empty
// before). A missing file fails with the code ENOENT or ENOTDIR, which the
// caller may take as no file at all.
int read_file(const char* path, Bytes* out, SysError* err);

// Writes all `len` bytes through `write_fn`, going on after partial writes
// and interruptions. A write that takes nothing would loop for ever, and
// counts as a full disk (ENOSPC).
int write_all_with(ssize_t (*write_fn)(int fd, const void* buf, size_t n), int fd, const char* data,
                   size_t len, SysError* err);
// The same through write(2).
int write_all(int fd, const char* data, size_t len, SysError* err);

// Appends all `len` bytes to fd (opened with O_APPEND) through `write_fn`,
// or nothing: after a write that stopped part way (a full disk) the file
// is cut back to where it was, so that no half line is left for the next
// line to be glued onto. A part another writer has appended since stays.
int append_whole_with(ssize_t (*write_fn)(int fd, const void* buf, size_t n), int fd, const char* data,
                      size_t len, SysError* err);

#endif
