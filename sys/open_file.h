// Opening the files of ours: the index, the visits and their aside files,
// lock files, start-up files, the exclusions. Every open of one goes
// through here, so that the rules for files in a folder others can write
// (no symlink followed, no FIFO or device read, nothing another user owns)
// have one place to live.
#ifndef VORLIX_SYS_OPEN_FILE_H
#define VORLIX_SYS_OPEN_FILE_H

#include <stddef.h>
#include <sys/stat.h>

#include "sys/error.h"

enum FileUse {
  FILE_READ,          // read as it stands (a pipe given as /dev/fd/N too)
  FILE_READ_REGULAR,  // read, and only a regular file: a directory (EISDIR) or a FIFO or
                      // device (EINVAL) put in its place is refused without blocking
  FILE_APPEND,        // append lines to; made with mode 0600 when missing
  FILE_LOCK,          // hold a lock on; made with mode 0600 when missing, never through a symlink
};

// Returns the descriptor (close-on-exec), or -1 with *err set. `st` (may be
// NULL) gets the status of the file opened.
int open_file(const char* path, FileUse use, struct stat* st, SysError* err);

// Makes and opens a new file of ours from `templ` (its name ending in
// XXXXXX, which are replaced): never one that exists, mode 0600.
int open_new_temp(char* templ, SysError* err);

#endif
