// An advisory lock held on a file of its own beside the file it guards,
// removed again on release so that lock files do not pile up.
#ifndef VORLIX_SYS_LOCK_FILE_H
#define VORLIX_SYS_LOCK_FILE_H

#include <stddef.h>

// The lock file's name for `target`: target + ".lock". 0 when it does not fit.
int lock_file_path(const char* target, char* out, size_t cap);

// Takes the exclusive lock on `lock_path`, waiting unless `no_wait`.
// Returns the descriptor holding it, or -1 with errno set (EWOULDBLOCK
// when `no_wait` and another holds it).
int lock_file_take(const char* lock_path, int no_wait);

// Removes the lock file and lets the lock go.
void lock_file_release(const char* lock_path, int fd);

#endif
