#include "walk/walker.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sys/clock.h"
#include "walk/exclude.h"
#include "walk/walker_ignore.h"

// O_NOFOLLOW: a directory swapped for a symlink mid-walk is not followed.
static const int OPEN_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// One directory being read and the descriptor its children will open from.
struct DirScan {
  WalkWorker* worker;
  const WalkItem* item;
  int fd;
  UniqueFd* owned;  // fd, until a handle takes it
  int handle_decided;
  DirHandle* handle;
  size_t added;
  IgnoreSeen seen;  // for git's rules
};

static int stopping(Walk* walk) {
  volatile sig_atomic_t* stop = walk->options->stop;
  if (stop && *stop) walk->stopped.store(1, std::memory_order_relaxed);
  return walk->stopped.load(std::memory_order_relaxed) || walk->failed.load(std::memory_order_relaxed);
}

static void fail(Walk* walk) {
  walk->failed.store(1, std::memory_order_relaxed);
}

static int open_item(WalkWorker* w, const WalkItem* it) {
  if (it->is_root) return open(w->walk->options->roots[it->root], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (it->parent) {
    size_t len = it->len - it->name_off;
    memcpy(w->path, it->line + it->name_off, len);
    w->path[len] = '\0';
    return openat(it->parent->fd.get(), w->path, OPEN_FLAGS);
  }
  index_path_for_line(w->path, it->line, it->len);
  return open(w->path, OPEN_FLAGS);
}

// The directory's line stays out: it went away or is no directory now.
static void take_back(WalkWorker* w, const WalkItem* it) {
  line_store_retract((char*)it->line);
  w->walk->found.fetch_sub(1, std::memory_order_relaxed);
}

// With one_file_system: 1 when the directory is on its root's device.
static int same_device(WalkWorker* w, const WalkItem* it, int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return 1;
  if (it->is_root) {
    w->walk->root_devs[it->root] = st.st_dev;
    return 1;
  }
  return st.st_dev == w->walk->root_devs[it->root];
}

static int push_local(WalkWorker* w, const WalkItem* item) {
  w->stack.push_back(*item);
  return 1;
}

// The handle the children of this directory open from, made at the first
// child; NULL once too many descriptors are kept, and then they use paths.
static DirHandle* child_parent(DirScan* s) {
  WalkWorker* w = s->worker;
  if (!s->handle_decided) {
    s->handle_decided = 1;
    if (w->open_handles < w->handle_cap) s->handle = new DirHandle(std::move(*s->owned), &w->open_handles);
  }
  if (s->handle) s->handle->refs++;
  return s->handle;
}

int walker_is_directory(int fd, const char* name, unsigned char type) {
  if (type == DT_DIR) return 1;
  if (type != DT_UNKNOWN) return 0;
  struct stat st;
  return fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Applies the skip rules to a directory of `len` bytes whose line is in
// w->line. Returns 1 when it is to be walked; sets *below for its item.
static int wanted(WalkWorker* w, const DirScan* s, const char* name, size_t len, uint8_t* below) {
  Walk* walk = w->walk;
  const WalkOptions* o = walk->options;
  if (o->exclude_count > 0) {
    index_path_for_line(w->path, w->line, len);
    if (exclude_matches(o->excludes, o->exclude_count, name, w->path)) {
      w->counts.excluded++;
      return 0;
    }
  }
  *below = 0;
  if (!s->item->bounds_below) return 1;
  int kind = boundary_kind(&walk->bounds, w->line, len);
  if (kind == BOUNDARY_ROOT) return 0;  // walked as a root of its own
  if (kind == BOUNDARY_MOUNT) {
    w->counts.mounts_skipped++;
    return 0;
  }
  *below = (uint8_t)boundary_below(&walk->bounds, w->line, len);
  return 1;
}

// One entry of the directory being read.
static void take_entry(DirScan* s, const char* name, unsigned char type) {
  WalkWorker* w = s->worker;
  const WalkItem* it = s->item;
  if (name[0] == '.') {
    if (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')) return;
    if (w->walk->options->git_ignore) ignore_note(&s->seen, name);
    if (!w->walk->options->hidden) return;
  }
  if (!walker_is_directory(s->fd, name, type)) return;
  size_t name_len = strlen(name);
  if (!index_name_allowed(name, name_len)) {
    w->counts.skipped_names++;
    return;
  }
  size_t sep = it->len > 1;  // the root line \ ends in its separator already
  size_t len = it->len + sep + name_len;
  if (len > INDEX_LINE_MAX) {
    w->counts.skipped_long++;
    return;
  }
  memcpy(w->line, it->line, it->len);
  w->line[it->len] = '\\';
  memcpy(w->line + it->len + sep, name, name_len);
  uint8_t below = 0;
  if (!wanted(w, s, name, len, &below)) return;
  char* stored = line_store_reserve(&w->out, len + 1);
  if (!stored) return fail(w->walk);
  memcpy(stored, w->line, len);
  stored[len] = '\n';
  WalkItem child = {stored, child_parent(s), (uint32_t)len, it->root, (uint16_t)(it->len + sep), 0, below, NULL};
  if (!push_local(w, &child)) {
    dir_handle_release(child.parent);
    return fail(w->walk);
  }
  s->added++;
}

// Reads every entry; an error part-way counts the directory unreadable.
// With a handle made, the last child to be opened closes the descriptor.
static void scan(WalkWorker* w, const WalkItem* it, UniqueFd* dir) {
  int fd = dir->get();
  DirScan s = {w, it, fd, dir, 0, NULL, 0, {}};
  size_t first_child = w->stack.size();
  for (;;) {
    if (stopping(w->walk)) break;
    ssize_t n = getdents64(fd, w->dents.get(), WALK_DENTS_BYTES);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) w->counts.unreadable++;
    if (n <= 0) break;
    for (ssize_t off = 0; off < n;) {
      struct dirent64* d = (struct dirent64*)(w->dents.get() + off);
      off += d->d_reclen;
      take_entry(&s, d->d_name, d->d_type);
    }
  }
  if (w->walk->options->git_ignore) s.added -= walker_leave_out_ignored(w, it, fd, s.seen, first_child);
  w->walk->found.fetch_add(s.added, std::memory_order_relaxed);
}

static void read_item(WalkWorker* w, const WalkItem* it) {
  const WalkOptions* o = w->walk->options;
  if (o->before_open && !it->is_root) o->before_open(o->before_open_ctx, it->line, it->len);
  int opened;
  do opened = open_item(w, it);
  while (opened < 0 && errno == EINTR);
  int err = errno;
  UniqueFd fd(opened);
  dir_handle_release(it->parent);
  if (!fd.valid()) {
    // Gone, or no longer a directory: removed or replaced during the walk.
    if (err == ENOENT || err == ENOTDIR || err == ELOOP) {
      take_back(w, it);
    } else {
      w->counts.unreadable++;
    }
    return;
  }
  if (o->one_file_system && !same_device(w, it, fd.get())) {
    take_back(w, it);
    w->counts.mounts_skipped++;
    return;
  }
  scan(w, it, &fd);
}

// Hands the oldest half of this thread's queue (the largest subtrees, as
// they lie nearest the roots) to threads that wait for work, by path.
static void share(WalkWorker* w) {
  if (w->stack.size() < 2 || w->walk->list.idle.load(std::memory_order_relaxed) == 0) return;
  size_t give = w->stack.size() / 2;
  for (size_t i = 0; i < give; i++) {
    dir_handle_release(w->stack[i].parent);
    w->stack[i].parent = NULL;
  }
  if (!work_list_give(&w->walk->list, w->stack.data(), give)) return fail(w->walk);
  w->stack.erase(w->stack.begin(), w->stack.begin() + give);
}

// At most ten calls a second, by whichever thread comes first.
static void report_progress(Walk* walk) {
  const WalkOptions* o = walk->options;
  if (!o->progress) return;
  long long now = clock_ns();
  if (now < walk->next_progress_ns.load(std::memory_order_relaxed)) return;
  if (!walk->progress_lock.try_lock()) return;
  if (now >= walk->next_progress_ns.load(std::memory_order_relaxed)) {
    walk->next_progress_ns.store(now + 100000000LL, std::memory_order_relaxed);
    o->progress(o->progress_ctx, walk->found.load(std::memory_order_relaxed));
  }
  walk->progress_lock.unlock();
}

void walker_run(WalkWorker* w) {
  for (;;) {
    if (stopping(w->walk)) {
      work_list_end(&w->walk->list);
      break;
    }
    WalkItem it;
    if (!w->stack.empty()) {
      it = w->stack.back();
      w->stack.pop_back();
    } else if (!work_list_take(&w->walk->list, &it)) {
      break;
    }
    read_item(w, &it);
    share(w);
    report_progress(w->walk);
  }
  for (const WalkItem& left : w->stack) dir_handle_release(left.parent);
  w->stack.clear();
}

void walker_thread(WalkWorker* w, int unshare_table) {
  if (unshare_table && unshare(CLONE_FILES) == 0) w->handle_cap = w->walk->private_handle_cap;
  walker_run(w);
  line_store_sort(&w->out);
}
