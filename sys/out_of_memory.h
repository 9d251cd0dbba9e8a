// Running out of memory, for the whole program: the build has no
// exceptions, so a failed allocation would abort. Installed at start, the
// handler says so and ends with status 1 instead. Nothing is left half
// written: every file of ours is written beside its target and renamed
// over it, so an end at any point leaves the old file whole; the temporary
// and lock files in flight are removed before the end.
#ifndef VORLIX_SYS_OUT_OF_MEMORY_H
#define VORLIX_SYS_OUT_OF_MEMORY_H

#include <sys/stat.h>

// Makes every failed operator new (std::vector, std::string...) print
// "vorlix: out of memory" and end the process with status 1.
void out_of_memory_handler_install();

// Ends the process as a failed operator new does: for memory the system
// refused otherwise (a map or a buffer that fails with ENOMEM).
[[noreturn]] void out_of_memory_end();

// A file of ours in flight (a temporary file being written, a lock file
// held): while it is registered, running out of memory removes it before
// the process ends, as its owner's destructor would have. The owner keeps
// `dir_fd` open meanwhile and ends the registration before it renames or
// removes the file itself, so that a name it no longer owns is never
// removed. Registering allocates nothing; when every place is taken the
// file is left as before (a later edit removes it).
class InFlightFile {
 public:
  InFlightFile() = default;
  InFlightFile(int dir_fd, const char* name);
  InFlightFile(InFlightFile&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  InFlightFile& operator=(InFlightFile&& other) noexcept;
  InFlightFile(const InFlightFile&) = delete;
  InFlightFile& operator=(const InFlightFile&) = delete;
  ~InFlightFile() { end(); }

  // The owner renames or removes the file now, or hands it on.
  void end();

 private:
  int slot_ = -1;
};

// In a forked child, whose descriptors are closed but `kept_dir` (-1:
// none): the files in flight that stay its own are those registered in
// that directory; the others are the parent's.
void out_of_memory_files_keep_in(int kept_dir);

// Once a command's file is renamed into place the command has succeeded,
// and what it still makes is a cache of that file. Between these two, a
// failed allocation (on any thread) instead removes `cache` (a name in the
// directory `dir_fd`, so that no lookup trusts a cache half made) and the
// files in flight, prints `said` and ends with status 0. The strings must
// outlive the window; windows do not nest.
struct OutOfMemorySoft {
  int dir_fd;
  const char* cache;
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
