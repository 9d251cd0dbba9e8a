#include "index/names_rebuild.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "index/names_build.h"
#include "index/names_file.h"
#include "index/names_write.h"
#include "sys/detached.h"
#include "sys/link_target.h"
#include "sys/lock_file.h"
#include "sys/mapped_file.h"
#include "sys/open_file.h"
#include "sys/path.h"

namespace {

// Below this an index is read whole in well under a millisecond, and a
// process started for it would cost more than it saves.
enum : off_t { REBUILD_INDEX_MIN = 1 << 20 };

struct Rebuild {
  char target[SYS_PATH_MAX];
  char lock[SYS_PATH_MAX];
  FileLock held;
};

struct Build {
  MappedFile map;
  NamesImage image;
  bool built;
  bool sound;  // the names file there already names the index, whole
  const char* target;
  const struct stat* st;
};

void build_mapped(void* ctx) {
  Build* b = (Build*)ctx;
  NamesFile there;
  // A lookup found it wanting: only a file whose every block holds is kept.
  b->sound = there.open_beside(b->target, *b->st) && there.check_all();
  if (!b->sound) b->built = names_build_whole(b->map.data, b->map.len, &b->image) == NAMES_BUILT;
}

void rebuild_job(void* ctx) {
  Rebuild* r = (Rebuild*)ctx;
  names_rebuild_here(r->target);
  r->held.release();
}

// After a rewrite: the writer still holds the lock, so it is waited for
// (as long as any lock is waited for), then taken and let go by this process.
void after_write_job(void* ctx) {
  Rebuild* r = (Rebuild*)ctx;
  r->held = lock_file_take(r->lock, kLockWait, NULL);
  if (!r->held.held()) return;
  names_rebuild_here(r->target);
  r->held.release();
}

// Beside the names file: there after a rebuild failed, its times the
// index's mtime and ctime, so that no rebuild is tried again until the
// index changes. An empty file, as a full disk still lets one be made.
bool failed_mark_path(const char* target, char* out, size_t cap) {
  int n = snprintf(out, cap, "%s.names-failed", target);
  return n >= 0 && (size_t)n < cap;
}

void mark_failed(const char* target, const struct stat& st) {
  char mark[SYS_PATH_MAX + 16];
  if (!failed_mark_path(target, mark, sizeof mark)) return;
  int fd = open_file(mark, FILE_APPEND, NULL, NULL);
  if (fd < 0) return;
  struct timespec times[2] = {st.st_mtim, st.st_ctim};
  if (futimens(fd, times) != 0) unlink(mark);
  close(fd);
}

void unmark_failed(const char* target) {
  char mark[SYS_PATH_MAX + 16];
  if (failed_mark_path(target, mark, sizeof mark)) unlink(mark);
}

}  // namespace

bool names_rebuild_can_help(const char* target, const struct stat& st) {
  char path[SYS_PATH_MAX + 16];
  struct stat at;
  // Only a missing file or one of ours can be put in place.
  if (!names_file_path(target, path, sizeof path)) return false;
  if (lstat(path, &at) == 0) {
    if (!S_ISREG(at.st_mode) || at.st_uid != geteuid()) return false;
  } else if (errno != ENOENT) {
    return false;
  }
  // Nor in a folder we cannot write.
  path_dir(target, path);
  if (access(path, W_OK | X_OK) != 0) return false;
  if (!failed_mark_path(target, path, sizeof path) || lstat(path, &at) != 0) return true;
  return !(S_ISREG(at.st_mode) && at.st_atim.tv_sec == st.st_mtim.tv_sec &&
           at.st_atim.tv_nsec == st.st_mtim.tv_nsec && at.st_mtim.tv_sec == st.st_ctim.tv_sec &&
           at.st_mtim.tv_nsec == st.st_ctim.tv_nsec);
}

bool names_rebuild_here(const char* target) {
  struct stat st;
  int fd = open_file(target, FILE_READ_HERE, &st, NULL);
  if (fd < 0) return false;
  Build b = {MappedFile(), {}, false, false, target, &st};
  bool mapped = st.st_size == 0 || map_file(fd, (size_t)st.st_size, &b.map, NULL);
  close(fd);
  if (!mapped) return false;
  // An index another program cuts short meanwhile leaves no names file.
  bool read = run_map_guarded(build_mapped, &b);
  b.map.reset();
  if (!read) return false;
  if (b.sound) return unmark_failed(target), true;
  if (!b.built) b.image = NamesImage();
  bool stored = names_file_store(target, (uint64_t)st.st_size, &b.image, &st);
  if (stored) unmark_failed(target);
  else mark_failed(target, st);
  return stored;
}

bool names_rebuild_detached(const char* index_path) {
  Rebuild r;
  struct stat st;
  if (!link_target(index_path, r.target, sizeof r.target, NULL)) return false;
  int fd = open_file(r.target, FILE_READ_HERE, &st, NULL);
  if (fd < 0) return false;
  close(fd);
  if (st.st_size < REBUILD_INDEX_MIN || !names_rebuild_can_help(r.target, st) ||
      !lock_file_path(r.target, r.lock, sizeof r.lock, NULL))
    return false;
  r.held = lock_file_take(r.lock, kLockAtOnce, NULL);
  if (!r.held.held()) return false;
  // The lock goes with the descriptor into the new process, which lets it
  // go when done; this one's copy is only closed. One not started is let
  // go with `r`.
  bool started = start_detached(rebuild_job, &r, &r.held);
  if (started) r.held.hand_over();
  return started;
}

bool names_rebuild_after_write(const char* target) {
  Rebuild r;
  if (snprintf(r.target, sizeof r.target, "%s", target) >= (int)sizeof r.target ||
      !lock_file_path(r.target, r.lock, sizeof r.lock, NULL))
    return false;
  return start_detached(after_write_job, &r, NULL);
}

bool names_file_refresh(const char* target, const char* data, size_t len, bool from_map) {
  NamesImage image;
  NamesBuilt built = names_build_whole(data, len, &image, names_build_here_max(len), from_map);
  if (built != NAMES_BUILT) image = NamesImage();
  bool stored = names_file_store(target, len, &image);
  if (built == NAMES_TOO_MANY) names_rebuild_after_write(target);
  return stored;
}
