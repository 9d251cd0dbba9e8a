// Directories on disk: asking for one, making the ones a new file of ours
// needs, making a rename in one durable.
#ifndef VORLIX_SYS_DIRS_H
#define VORLIX_SYS_DIRS_H

#include <sys/stat.h>

#include "sys/error.h"

// 1 when `path` names a directory (through symlinks).
int is_directory(const char* path);

// 1 only when the directory at `path` (absolute) is shown gone: the one
// above it exists, can be read and is not empty, and `path` is missing
// there or is no longer a directory. An unmounted file system leaves its
// mount point empty, an unplugged disk takes the directory above away: both
// keep their entries.
int dir_proven_gone(const char* path);

// The same, from the nearest directory above `path` that exists: a whole
// tree deleted under a folder that is still there is gone, however deep.
// For a scan, which has just read that folder; a directory above that is
// empty (an unmounted file system) still proves nothing.
int dir_proven_gone_below_existing(const char* path);

// mkdir -p with mode 0700, for the directory of a file not made yet; a
// directory is made only inside one of the user's or root's (else EACCES),
// and links on the way are judged as sys/path_walk.h says.
int make_dirs(const char* dir, SysError* err);

// Makes the directory `path` again as `was` describes it (a directory
// removed a moment ago): its mode, whatever the umask, and its owner where
// allowed. Allocates nothing, so that running out of memory may call it.
// Returns 1 when the directory is there again.
int dir_remake(const char* path, const struct stat* was);

// Syncs the directory that holds `path`, so that a rename into it lasts.
// A directory that cannot be synced (some file systems refuse) is no failure.
void sync_dir_of(const char* path);

#endif
