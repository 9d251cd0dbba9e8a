#include "sys/out_of_memory.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <new>

static std::atomic<const OutOfMemorySoft*> g_soft{nullptr};

// No allocation here: there is no memory to be had. _exit rather than
// exit, as the destructors and buffers of a process stopped part way
// through owe nothing to the files.
static void out_of_memory() {
  if (const OutOfMemorySoft* soft = g_soft.load()) {
    (void)unlinkat(soft->dir_fd, soft->cache, 0);
    // The lock goes as a release lets it go: unlinked while still held.
    if (soft->lock) (void)unlinkat(soft->dir_fd, soft->lock, 0);
    (void)!write(2, soft->said, strlen(soft->said));
    _exit(0);
  }
  static const char kSaid[] = "vorlix: out of memory\n";
  (void)!write(2, kSaid, sizeof kSaid - 1);
  _exit(1);
}

void out_of_memory_handler_install() { std::set_new_handler(out_of_memory); }

void out_of_memory_soft_begin(const OutOfMemorySoft* soft) { g_soft.store(soft); }

void out_of_memory_soft_end() { g_soft.store(nullptr); }
