// Work done in a process of its own that outlives this one: its own
// session (no terminal, so the shell's SIGHUP and Ctrl+C never reach it),
// the lowest CPU and I/O priority, standard streams on /dev/null and no
// other descriptor of ours but the one it is given, so that nobody waits
// for it: not the shell reading our output, not this process.
#ifndef VORLIX_SYS_DETACHED_H
#define VORLIX_SYS_DETACHED_H

#include "sys/lock_file.h"

// Runs job(ctx) in such a process, which then ends; the lock `keep` (NULL:
// none) stays held in it, and it can let it go. Returns once it has started (or could not be): true
// when it started. Buffered output is flushed first, so that none is
// written twice.
bool start_detached(void (*job)(void* ctx), void* ctx, const FileLock* keep);

#endif
