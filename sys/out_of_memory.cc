#include "sys/out_of_memory.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <new>

#include "sys/dirs.h"

static std::atomic<const OutOfMemorySoft*> g_soft{nullptr};

// A directory the command made (to remove again) or removed (to make again).
struct DirUndo {
  const char* path;
  struct stat st;
  bool remake;
};
static DirUndo g_dir;
static std::atomic<const DirUndo*> g_undo{nullptr};

static void undo_dir() {
  const DirUndo* d = g_undo.load();
  if (!d) return;
  if (d->remake) {
    (void)dir_remake(d->path, &d->st);
    return;
  }
  struct stat now;
  if (lstat(d->path, &now) == 0 && S_ISDIR(now.st_mode) && now.st_dev == d->st.st_dev &&
      now.st_ino == d->st.st_ino)
    (void)rmdir(d->path);
}

// No allocation here: there is no memory to be had. _exit rather than
// exit, as the destructors and buffers of a process stopped part way
// through owe nothing to the files.
static void out_of_memory() {
  // Threads that run out together: the first ends the process, once.
  static std::atomic<int> ending{0};
  if (ending.exchange(1))
    for (;;) pause();
  if (const OutOfMemorySoft* soft = g_soft.load()) {
    (void)unlinkat(soft->dir_fd, soft->cache, 0);
    // The lock goes as a release lets it go: unlinked while still held.
    if (soft->lock) (void)unlinkat(soft->dir_fd, soft->lock, 0);
    (void)!write(2, soft->said, strlen(soft->said));
    _exit(0);
  }
  undo_dir();
  static const char kSaid[] = "vorlix: out of memory\n";
  (void)!write(2, kSaid, sizeof kSaid - 1);
  _exit(1);
}

void out_of_memory_handler_install() { std::set_new_handler(out_of_memory); }

void out_of_memory_end() {
  out_of_memory();
  _exit(1);  // never reached: out_of_memory does not return
}

void out_of_memory_soft_begin(const OutOfMemorySoft* soft) { g_soft.store(soft); }

void out_of_memory_soft_end() { g_soft.store(nullptr); }

OutOfMemoryUndo::OutOfMemoryUndo(const char* path, const struct stat& st, Kind kind) {
  if (!path) return;
  g_dir = DirUndo{path, st, kind == kMakeAgain};
  g_undo.store(&g_dir);
}

OutOfMemoryUndo::~OutOfMemoryUndo() { g_undo.store(nullptr); }
