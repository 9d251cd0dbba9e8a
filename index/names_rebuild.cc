#include "index/names_rebuild.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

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
  std::string target;
  std::string lock;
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
  names_rebuild_here(r->target.c_str());
  r->held.release();
}

// After a rewrite: the writer still holds the lock, so it is waited for
// (as long as any lock is waited for), then taken and let go by this process.
void after_write_job(void* ctx) {
  Rebuild* r = (Rebuild*)ctx;
  r->held = lock_file_take(r->lock.c_str(), kLockWait, NULL);
  if (!r->held.held()) return;
  names_rebuild_here(r->target.c_str());
  r->held.release();
}

// Beside the names file: there after a rebuild failed, its times the
// index's mtime and ctime, so that no rebuild is tried again until the
// index changes. An empty file, as a full disk still lets one be made.
std::string failed_mark_path(const char* target) { return std::string(target) + ".names-failed"; }

void mark_failed(const char* target, const struct stat& st) {
  std::string mark = failed_mark_path(target);
  UniqueFd fd = open_file(mark.c_str(), FILE_APPEND, NULL, NULL);
  if (!fd.valid()) return;
  struct timespec times[2] = {st.st_mtim, st.st_ctim};
  if (futimens(fd.get(), times) != 0) unlink(mark.c_str());
}

void unmark_failed(const char* target) { unlink(failed_mark_path(target).c_str()); }

}  // namespace

bool names_rebuild_can_help(const char* target, const struct stat& st) {
  struct stat at;
  // Only a missing file or one of ours can be put in place.
  if (lstat(names_file_path(target).c_str(), &at) == 0) {
    if (!S_ISREG(at.st_mode) || at.st_uid != geteuid()) return false;
  } else if (errno != ENOENT) {
    return false;
  }
  // Nor in a folder we cannot write.
  if (access(path_dir(target).c_str(), W_OK | X_OK) != 0) return false;
  if (lstat(failed_mark_path(target).c_str(), &at) != 0) return true;
  return !(S_ISREG(at.st_mode) && at.st_atim.tv_sec == st.st_mtim.tv_sec &&
           at.st_atim.tv_nsec == st.st_mtim.tv_nsec && at.st_mtim.tv_sec == st.st_ctim.tv_sec &&
           at.st_mtim.tv_nsec == st.st_ctim.tv_nsec);
}

bool names_rebuild_here(const char* target) {
  struct stat st;
  UniqueFd fd = open_file(target, FILE_READ_HERE, &st, NULL);
  if (!fd.valid()) return false;
  Build b = {MappedFile(), {}, false, false, target, &st};
  bool mapped = st.st_size == 0 || map_file(fd.get(), (size_t)st.st_size, &b.map, NULL);
  fd.reset();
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
  if (!link_target(index_path, &r.target, NULL)) return false;
  if (!open_file(r.target.c_str(), FILE_READ_HERE, &st, NULL).valid()) return false;
  if (st.st_size < REBUILD_INDEX_MIN || !names_rebuild_can_help(r.target.c_str(), st)) return false;
  r.lock = lock_file_path(r.target.c_str());
  r.held = lock_file_take(r.lock.c_str(), kLockAtOnce, NULL);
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
  r.target = target;
  r.lock = lock_file_path(target);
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
