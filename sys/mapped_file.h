// A file of ours mapped for reading, and a guard around reading the map:
// a file another program cuts short while it is mapped faults (SIGBUS) on
// the pages past its new end, which must end the reading, not the process.
#ifndef VORLIX_SYS_MAPPED_FILE_H
#define VORLIX_SYS_MAPPED_FILE_H

#include <stddef.h>

#include "sys/error.h"

// A map owned: unmapped when its owner goes, handed on by moving.
struct MappedFile {
  MappedFile() = default;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() { reset(); }
  // Unmaps now.
  void reset();

  const char* data = nullptr;  // NULL when len is 0
  size_t len = 0;
};

// Maps the first `len` bytes of fd read-only (the size fstat gave) into *m,
// which gives back what it held first.
int map_file(int fd, size_t len, MappedFile* m, SysError* err);

// Gives back the pages wholly inside [from, to) of a private map: a
// file's are read again from the page cache if touched, an anonymous
// map's read as zero. Returns where that stopped, from where the next
// give-back of the same reader starts: a page shared with bytes still to
// be read, or with another reader's range, is kept.
const void* map_give_back(const void* from, const void* to);

// Runs fn(ctx) in this thread; 1 when it returned, 0 when it touched a page
// of a mapped file past the file's end, where it stopped (what it holds is
// not freed: fn keeps no owner of memory on its own stack). Threads may
// each run a guarded function at once.
int run_map_guarded(void (*fn)(void* ctx), void* ctx);

#endif
