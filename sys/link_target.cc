#include "sys/link_target.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "sys/path.h"
#include "sys/path_walk.h"

// Hand-written rather than realpath: a dangling link must lead to where
// its file would be, and only the last component is replaced in the text,
// so that a symlinked index stays a link and its directories stay as named.
// Every link is judged as it is met, the directories' on the way to it too
// (sys/path_walk.h): reading links ourselves would bypass the kernel's
// protected-symlinks rule even where it is on.
enum { MAX_LINKS = 40 };

static const char kStep[] = "cannot follow the link";

// Replaces the last component of `cur` with the link text `to`, or all of
// it when `to` is absolute.
static void step(std::string* cur, const std::string& to) {
  size_t keep = 0;
  if (to[0] != '/') {
    size_t slash = cur->rfind('/');
    keep = slash == std::string::npos ? 0 : slash + 1;
  }
  cur->replace(keep, std::string::npos, to);
}

// The path the program keeps stays within what the system's calls take.
static int copy_out(const std::string& cur, std::string* out, SysError* err) {
  if (cur.size() >= SYS_PATH_MAX) return sys_fail(err, ENAMETOOLONG, kStep);
  *out = cur;
  return 1;
}

int link_target(const char* path, std::string* out, SysError* err) {
  std::string cur = path;
  for (int hops = 0; hops <= MAX_LINKS; hops++) {
    PathParent p;
    SysError why = {0, NULL};
    if (!reach_parent(cur.c_str(), MakeDirs::kNo, &p, &why)) {
      // A directory not made yet holds no link: this is where the file goes.
      if (!why.step && (why.code == ENOENT || why.code == ENOTDIR)) return copy_out(cur, out, err);
      // No link was refused: the path itself is wrong ("/", "index/"), or
      // a directory on it cannot be walked.
      if (!why.step) why.step = why.code == EISDIR ? "cannot read" : "cannot reach";
      return sys_fail_why(err, why.code, why.step, why.why);
    }
    char probe[1];
    // EINVAL: no symlink; ENOENT: nothing there yet. Either way this is the file.
    if (readlinkat(p.dir.get(), p.name.c_str(), probe, sizeof probe) < 0) {
      if (errno == EINVAL || errno == ENOENT) return copy_out(cur, out, err);
      return sys_fail(err, errno, kStep);
    }
    std::string to;
    if (!follow_link_at(p.dir, p.name, &to, &why)) return sys_fail_why(err, why.code, why.step ? why.step : kStep, why.why);
    step(&cur, to);
    if (cur.size() >= SYS_PATH_MAX) return sys_fail(err, ENAMETOOLONG, kStep);
  }
  return sys_fail(err, ELOOP, kStep);
}
