#include "sys/dirs.h"

#include <errno.h>
#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sys/dir_stream.h"
#include "sys/path.h"
#include "sys/path_walk.h"

int is_directory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether `name` is gone from the directory `parent`: it can be read, holds
// something, and lacks `name` or holds a file by that name. -1 when
// `parent` itself cannot be opened (errno says why).
static int gone_from(const char* parent, const char* name) {
  UniqueFd fd(open(parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return -1;
  DirStream d = dir_stream_of(std::move(fd));
  if (!d) return 0;
  int holds_some = 0;
  for (struct dirent* e; !holds_some && (e = readdir(d.get())) != NULL;)
    holds_some = strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0;
  int gone = 0;
  if (holds_some) {
    struct stat st;
    int r = fstatat(dirfd(d.get()), name, &st, 0);
    gone = r == 0 ? !S_ISDIR(st.st_mode) : errno == ENOENT;
  }
  return gone;
}

int dir_remake(const char* path, const struct stat* was) {
  if (mkdir(path, 0700) != 0) return 0;
  // Through the descriptor of the one just made, never a link put there since.
  UniqueFd fd(open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return 1;
  struct stat now;
  if (fstat(fd.get(), &now) == 0 && (now.st_uid != was->st_uid || now.st_gid != was->st_gid))
    (void)!fchown(fd.get(), was->st_uid, was->st_gid);
  (void)fchmod(fd.get(), was->st_mode & 07777);
  return 1;
}

int dir_proven_gone(const char* path) {
  std::string_view name = path_name(path);
  if (name.data() == path || name.empty()) return 0;  // no parent named, or no name
  return gone_from(path_dir(path).c_str(), name.data()) == 1;
}

int dir_proven_gone_below_existing(const char* path) {
  if (strlen(path) >= SYS_PATH_MAX) return 0;
  std::string child = path;
  for (;;) {
    size_t slash = child.rfind('/');
    if (slash == std::string::npos || slash + 1 == child.size()) return 0;
    std::string parent = path_dir(child.c_str());
    int gone = gone_from(parent.c_str(), child.c_str() + slash + 1);
    if (gone >= 0) return gone;
    if (errno != ENOENT && errno != ENOTDIR) return 0;
    child = std::move(parent);
  }
}

int make_dirs(const char* dir, SysError* err) {
  UniqueFd made;
  SysError why = {0, NULL};
  if (reach_dir(dir, MakeDirs::kYes, &made, &why)) return 1;
  return sys_fail_why(err, why.code, why.step ? why.step : "cannot make the directory", why.why);
}

void sync_dir_of(const char* path) {
  PathParent at;
  if (!reach_parent(path, MakeDirs::kNo, &at, NULL)) return;
  UniqueFd dir = open_listing(at.dir);
  if (dir.valid()) (void)fsync(dir.get());
}
