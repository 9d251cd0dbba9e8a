// Reading a file descriptor to its end into one heap buffer.
#ifndef VORLIX_SYS_READ_WHOLE_H
#define VORLIX_SYS_READ_WHOLE_H

#include <stddef.h>
#include <sys/types.h>

typedef ssize_t (*ReadFn)(int fd, void* buf, size_t n);

// Reads fd until its end with `read_fn`; `size_hint` (the file's size, or
// 0) saves growing the buffer. Returns 1 with *data (heap, to free) and
// *len, or 0 with errno set and nothing allocated.
int read_whole(int fd, ReadFn read_fn, size_t size_hint, char** data, size_t* len);

#endif
