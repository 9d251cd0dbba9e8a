// Writing a whole buffer to a descriptor.
#ifndef VORLIX_SYS_WRITE_ALL_H
#define VORLIX_SYS_WRITE_ALL_H

#include <stddef.h>
#include <sys/types.h>

// Writes all `len` bytes through `write_fn`, going on after partial writes
// and interruptions. Returns 0 with errno set when a write fails; one that
// takes nothing would loop for ever, and counts as a full disk (ENOSPC).
int write_all_with(ssize_t (*write_fn)(int fd, const void* buf, size_t n), int fd, const char* data,
                   size_t len);
// The same through write(2).
int write_all(int fd, const char* data, size_t len);

#endif
