// Running out of memory, for the whole program: the build has no
// exceptions, so a failed allocation would abort. Installed at start, the
// handler says so and ends with status 1 instead. Nothing is left half
// written: every file of ours is written beside its target and renamed
// over it, so an end at any point leaves the old file whole (and at most a
// temporary file, which the next edit removes).
#ifndef VORLIX_SYS_OUT_OF_MEMORY_H
#define VORLIX_SYS_OUT_OF_MEMORY_H

#include <sys/stat.h>

// Makes every failed operator new (std::vector, std::string...) print
// "vorlix: out of memory" and end the process with status 1.
void out_of_memory_handler_install();

// Ends the process as a failed operator new does: for memory the system
// refused otherwise (a map or a buffer that fails with ENOMEM).
[[noreturn]] void out_of_memory_end();

// Once a command's file is renamed into place the command has succeeded,
// and what it still makes is a cache of that file. Between these two, a
// failed allocation (on any thread) instead removes `cache` and the lock
// file `lock` (names in the directory `dir_fd`, so that no lookup trusts a
// cache half made and no lock file is left), prints `said` and ends with
// status 0. The strings must outlive the window; windows do not nest.
struct OutOfMemorySoft {
  int dir_fd;
  const char* cache;
  const char* lock;  // NULL: no lock file to remove
  const char* said;  // a whole line, LF included
};
void out_of_memory_soft_begin(const OutOfMemorySoft* soft);
void out_of_memory_soft_end();

// While one lives, running out of memory outside such a window (the
// command fails) first removes the directory `path` the command made, if it
// is still that one (`st`) and empty; or, for kMakeAgain, makes the
// directory the command removed again as `st` describes it (sys/dirs.h).
// `path` (NULL: nothing to undo) must outlive it; undos do not nest.
class OutOfMemoryUndo {
 public:
  enum Kind { kRemoveMade, kMakeAgain };
  OutOfMemoryUndo(const char* path, const struct stat& st, Kind kind = kRemoveMade);
  ~OutOfMemoryUndo();
  OutOfMemoryUndo(const OutOfMemoryUndo&) = delete;
  OutOfMemoryUndo& operator=(const OutOfMemoryUndo&) = delete;
};

#endif
