// Directories on disk: asking for one, making the ones a new file of ours
// needs, making a rename in one durable.
#ifndef VORLIX_SYS_DIRS_H
#define VORLIX_SYS_DIRS_H

#include "sys/error.h"

// 1 when `path` names a directory (through symlinks).
int is_directory(const char* path);

// mkdir -p with mode 0700, for the directory of a file not made yet.
// `dir` is changed on the way and put back.
int make_dirs(char* dir, SysError* err);

// Syncs the directory that holds `path`, so that a rename into it lasts.
// A directory that cannot be synced (some file systems refuse) is no failure.
void sync_dir_of(const char* path);

#endif
