// Opening the files of ours: the index, the visits and their aside files,
// lock files, start-up files, the exclusions. Every open of one goes
// through here, so that the rules for files in a folder others can write
// have one place to live: a symlink is followed only where the kernel's
// protected-symlinks rule would, and only where we mean to; only a regular
// file is opened, and a FIFO or device put in its place is refused at
// once (EINVAL, a directory EISDIR) without blocking; a file or directory
// another user owns (root aside) is refused (EACCES).
#ifndef VORLIX_SYS_OPEN_FILE_H
#define VORLIX_SYS_OPEN_FILE_H

#include <stddef.h>
#include <sys/stat.h>

#include <string>

#include "sys/error.h"
#include "sys/out_of_memory.h"
#include "sys/unique_fd.h"

enum FileUse {
  FILE_READ,       // read; a symlink at the path is followed to its target
  FILE_READ_HERE,  // read the file at this very name, no symlink followed
  FILE_APPEND,     // append lines to; made with mode 0600 when missing, no symlink followed
  FILE_LOCK,       // hold a lock on; made with mode 0600 when missing, no symlink followed
};

// Returns the descriptor (close-on-exec, blocking), or none (not valid())
// with *err set. `st` (may be NULL) gets the status of the file opened.
UniqueFd open_file(const char* path, FileUse use, struct stat* st, SysError* err);

// The same for the file `name` in a directory already reached
// (sys/path_walk.h), so that nothing is looked up by its path again.
UniqueFd open_file_at(const UniqueFd& dir, const char* name, FileUse use, struct stat* st, SysError* err);

// Makes and opens a new file of ours from `templ` (its name ending in
// XXXXXX, which are replaced): never one that exists, mode 0600. It is
// held under an exclusive flock until closed, so that a file nobody holds
// is known to be left over.
UniqueFd open_new_temp(std::string* templ, SysError* err);
// The same in a directory already reached; `name` ends in XXXXXX, which
// are replaced. The file is registered in `flight` (may be NULL) the moment
// it is made (sys/out_of_memory.h), for as long as `dir` stays open.
UniqueFd open_new_temp_at(const UniqueFd& dir, std::string* name, InFlightFile* flight, SysError* err);

#endif
