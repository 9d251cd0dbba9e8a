// Where git's ignore rules meet the walk: once a directory's entries are
// read (its .gitignore may come last among them), the children just queued
// that the rules leave out are taken back, and the rest carry the rules on.
#ifndef VORLIX_WALK_WALKER_IGNORE_H
#define VORLIX_WALK_WALKER_IGNORE_H

#include <stddef.h>

#include "walk/ignore_rules.h"
#include "walk/walker.h"

// The children of directory `dir` (open as `fd`) are w->stack[first...].
// Returns how many were taken back.
size_t walker_leave_out_ignored(WalkWorker* w, const WalkItem* dir, int fd, IgnoreSeen seen, size_t first);

#endif
