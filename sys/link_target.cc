#include "sys/link_target.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <sys/stat.h>

#include "sys/path.h"
#include "sys/trust.h"

// Hand-written rather than realpath: a dangling link must lead to where
// its file would be, and only the last component is followed, so that a
// symlinked index stays a link and its directories stay as named.
enum { MAX_LINKS = 40 };

static const char kStep[] = "cannot follow the link";

static int copy_path(char* out, size_t cap, const char* path, SysError* err) {
  size_t n = strlen(path);
  if (n >= cap) return sys_fail(err, ENAMETOOLONG, kStep);
  memcpy(out, path, n + 1);
  return 1;
}

// Replaces the last component of `cur` with the link text `to`, or all of
// it when `to` is absolute.
static int step(char* cur, size_t cap, const char* to, size_t to_len, SysError* err) {
  size_t keep = 0;
  if (to[0] != '/') {
    const char* slash = strrchr(cur, '/');
    keep = slash ? (size_t)(slash - cur) + 1 : 0;
  }
  if (keep + to_len >= cap) return sys_fail(err, ENAMETOOLONG, kStep);
  memcpy(cur + keep, to, to_len);
  cur[keep + to_len] = '\0';
  return 1;
}

// Refuses the link at `at` where the kernel's protected-symlinks rule
// would (reading it ourselves would bypass that rule even where it is on),
// and one that another user owns or could have swapped.
static int may_follow(const char* at, SysError* err) {
  struct stat link, dir;
  char parent[SYS_PATH_MAX];
  path_dir(at, parent);
  if (lstat(at, &link) != 0 || stat(parent, &dir) != 0) return sys_fail(err, errno, kStep);
  const char* refusal = link_refusal(&link, &dir, geteuid());
  return !refusal || sys_fail(err, EACCES, refusal);
}

int link_target(const char* path, char* out, size_t cap, SysError* err) {
  if (!copy_path(out, cap, path, err)) return 0;
  for (int hops = 0; hops <= MAX_LINKS; hops++) {
    char to[SYS_PATH_MAX];
    ssize_t n = readlink(out, to, sizeof to);
    // EINVAL: no symlink; ENOENT: nothing there yet. Either way this is the file.
    if (n < 0) return errno == EINVAL || errno == ENOENT || sys_fail(err, errno, kStep);
    if (!may_follow(out, err)) return 0;
    if ((size_t)n == sizeof to) return sys_fail(err, ENAMETOOLONG, kStep);
    if (n == 0) return sys_fail(err, ENOENT, kStep);
    if (!step(out, cap, to, (size_t)n, err)) return 0;
  }
  return sys_fail(err, ELOOP, kStep);
}
