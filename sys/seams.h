// The places where tests change what the program does, all in one struct:
// each member holds the program's own value until a test sets it, and the
// test puts the whole back with `g_seams = Seams();` when done.
#ifndef VORLIX_SYS_SEAMS_H
#define VORLIX_SYS_SEAMS_H

#include <stddef.h>
#include <sys/types.h>
#include <unistd.h>

struct Seams {
  // How long a lock take waits for a holder before it gives up: a holder
  // that never lets go (a stuck process, another user's) must not hang
  // the command. Tests wait less.
  long lock_wait_limit_ms = 10000;
  // The number of parts a merge looks at the old lines in (index/line_merge);
  // 0: by their size and the CPUs.
  int merge_parts = 0;
  // Called, when set, once narrowing has mapped the index and before the
  // first part of it is read (index/narrow); tests cut the file short there.
  void (*narrow_mapped)() = nullptr;
  // The write a visit's line is appended with (index/visits); tests fill
  // the disk.
  ssize_t (*visits_write)(int fd, const void* buf, size_t n) = write;
};

extern Seams g_seams;

#endif
