#include "sys/out_of_memory.h"

#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <new>

#include "sys/dirs.h"

static std::atomic<const OutOfMemorySoft*> g_soft{nullptr};

// The files in flight, in fixed storage: the handler runs when no memory
// is to be had, and a registration that allocated could itself run out
// before the file it guards is known. A command holds a few at once (the
// index's lock and temporary file, the names file's, the visits'...).
enum { IN_FLIGHT_MAX = 16 };
enum { SLOT_FREE, SLOT_FILLING, SLOT_SET };
struct InFlightSlot {
  std::atomic<int> state{SLOT_FREE};
  int dir_fd;
  char name[NAME_MAX + 1];
};
static InFlightSlot g_in_flight[IN_FLIGHT_MAX];

InFlightFile::InFlightFile(int dir_fd, const char* name) {
  size_t len = strnlen(name, NAME_MAX + 1);
  if (len > NAME_MAX) return;
  for (int i = 0; i < IN_FLIGHT_MAX; i++) {
    int free_slot = SLOT_FREE;
    if (!g_in_flight[i].state.compare_exchange_strong(free_slot, SLOT_FILLING)) continue;
    g_in_flight[i].dir_fd = dir_fd;
    memcpy(g_in_flight[i].name, name, len + 1);
    g_in_flight[i].state.store(SLOT_SET);
    slot_ = i;
    return;
  }
}

InFlightFile& InFlightFile::operator=(InFlightFile&& other) noexcept {
  if (this != &other) {
    end();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

void InFlightFile::end() {
  if (slot_ < 0) return;
  g_in_flight[slot_].state.store(SLOT_FREE);
  slot_ = -1;
}

void out_of_memory_files_keep_in(int kept_dir) {
  for (InFlightSlot& s : g_in_flight)
    if (s.state.load() == SLOT_SET && s.dir_fd != kept_dir) s.state.store(SLOT_FREE);
}

// A lock file goes as a release lets it go: unlinked while still held.
static void remove_in_flight() {
  for (InFlightSlot& s : g_in_flight)
    if (s.state.load() == SLOT_SET) (void)unlinkat(s.dir_fd, s.name, 0);
}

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
  remove_in_flight();
  if (const OutOfMemorySoft* soft = g_soft.load()) {
    (void)unlinkat(soft->dir_fd, soft->cache, 0);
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
