// Which mount points a walk does not enter, from the kernel's mount table.
#ifndef VORLIX_WALK_MOUNTS_H
#define VORLIX_WALK_MOUNTS_H

#include "walk/boundaries.h"

// 1 for a file system type whose directories are no user's: pseudo file
// systems (proc, sysfs, cgroup, ...), network ones and FUSE.
int mount_type_skipped(const char* type);

// Adds, as BOUNDARY_MOUNT, the index line of every mount point in the table
// at `path` (the format of /proc/self/mountinfo) whose type is skipped. A
// table that cannot be read adds none. Returns 0 when memory runs out.
int mounts_add_skipped(BoundaryList* list, const char* path);

// The same for a table already in memory (NUL-terminated; changed in place).
int mounts_add_skipped_from(BoundaryList* list, char* table);

#endif
