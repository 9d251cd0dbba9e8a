#include "sys/dirs.h"

#include <errno.h>
#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sys/path.h"
#include "sys/trust.h"

int is_directory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether `name` is gone from the directory `parent`: it can be read, holds
// something, and lacks `name` or holds a file by that name. -1 when
// `parent` itself cannot be opened (errno says why).
static int gone_from(const char* parent, const char* name) {
  int fd = open(parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return 0;
  }
  int holds_some = 0;
  for (struct dirent* e; !holds_some && (e = readdir(d)) != NULL;)
    holds_some = strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0;
  int gone = 0;
  if (holds_some) {
    struct stat st;
    int r = fstatat(dirfd(d), name, &st, 0);
    gone = r == 0 ? !S_ISDIR(st.st_mode) : errno == ENOENT;
  }
  closedir(d);
  return gone;
}

int dir_proven_gone(const char* path) {
  const char* slash = strrchr(path, '/');
  if (!slash || !slash[1]) return 0;
  char parent[SYS_PATH_MAX];
  path_dir(path, parent);
  return gone_from(parent, slash + 1) == 1;
}

int dir_proven_gone_below_existing(const char* path) {
  char child[SYS_PATH_MAX];
  size_t n = strlen(path);
  if (n >= sizeof child) return 0;
  memcpy(child, path, n + 1);
  for (;;) {
    const char* slash = strrchr(child, '/');
    if (!slash || !slash[1]) return 0;
    char parent[SYS_PATH_MAX];
    path_dir(child, parent);
    int gone = gone_from(parent, slash + 1);
    if (gone >= 0) return gone;
    if (errno != ENOENT && errno != ENOTDIR) return 0;
    memcpy(child, parent, strlen(parent) + 1);
  }
}

static const char kMakeStep[] = "cannot make the directory";

// Makes `dir` unless something is there, and only inside a directory of
// the user's or root's: one made in another's could be moved away and
// replaced by them.
static int make_one(const char* dir, SysError* err) {
  struct stat st;
  if (lstat(dir, &st) == 0) return 1;
  if (!dir_of_trusted(dir, NULL))
    return sys_fail(err, EACCES, "will not make a directory in another user's directory for");
  return mkdir(dir, 0700) == 0 || errno == EEXIST || sys_fail(err, errno, kMakeStep);
}

int make_dirs(char* dir, SysError* err) {
  struct stat st;
  if (stat(dir, &st) == 0) return S_ISDIR(st.st_mode) ? 1 : sys_fail(err, ENOTDIR, kMakeStep);
  if (errno != ENOENT) return sys_fail(err, errno, kMakeStep);
  for (char* p = dir + 1; *p; p++) {
    if (*p != '/') continue;
    *p = '\0';
    int ok = make_one(dir, err);
    *p = '/';
    if (!ok) return 0;
  }
  return make_one(dir, err);
}

void sync_dir_of(const char* path) {
  char dir[SYS_PATH_MAX];
  path_dir(path, dir);
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}
