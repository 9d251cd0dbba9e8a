#include "sys/path_walk.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sys/path.h"
#include "sys/trust.h"

// Hand-written: openat2's RESOLVE_ flags refuse every link or none, and
// the rule here follows some links and refuses others, each by its owner
// and the directory that holds it.
enum { MAX_LINKS = 40 };

static const int kDirFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

static const char kMakeStep[] = "cannot make the directory";

// Makes `name` in `at` unless something is there, and only in a directory
// of the user's or root's: one made in another's could be moved away and
// replaced by them.
static int make_in(const UniqueFd& at, const std::string& name, SysError* err) {
  struct stat st;
  if (fstat(at.get(), &st) != 0) return sys_fail(err, errno, kMakeStep);
  if (!owner_trusted(st.st_uid, geteuid()))
    return sys_fail(err, EACCES, "will not make a directory in another user's directory for");
  return mkdirat(at.get(), name.c_str(), 0700) == 0 || errno == EEXIST || sys_fail(err, errno, kMakeStep);
}

int follow_link_at(const UniqueFd& at, const std::string& name, std::string* to, SysError* err) {
  struct stat link, dir;
  if (fstatat(at.get(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0) return sys_fail(err, errno, NULL);
  if (!S_ISLNK(link.st_mode)) return sys_fail(err, ENOTDIR, NULL);
  if (fstat(at.get(), &dir) != 0) return sys_fail(err, errno, NULL);
  const char* refusal = link_refusal(&link, &dir, geteuid());
  if (refusal) return sys_fail(err, EACCES, refusal);
  char buf[SYS_PATH_MAX];
  ssize_t n = readlinkat(at.get(), name.c_str(), buf, sizeof buf);
  if (n < 0) return sys_fail(err, errno, NULL);
  if ((size_t)n == sizeof buf) return sys_fail(err, ENAMETOOLONG, NULL);
  if (n == 0) return sys_fail(err, ENOENT, NULL);
  to->assign(buf, (size_t)n);
  return 1;
}

static int open_start(const std::string& path, UniqueFd* cur, SysError* err) {
  cur->reset(open(path[0] == '/' ? "/" : ".", kDirFlags));
  return cur->valid() || sys_fail(err, errno, NULL);
}

int reach_dir(const char* dir, MakeDirs make, UniqueFd* out, SysError* err) {
  // What is left to walk; a link met on the way puts its text in front.
  std::string rest = dir;
  UniqueFd cur;
  if (!open_start(rest, &cur, err)) return 0;
  int links = 0;
  size_t at = 0;
  while (at < rest.size()) {
    size_t slash = rest.find('/', at);
    size_t end = slash == std::string::npos ? rest.size() : slash;
    std::string name = rest.substr(at, end - at);
    at = end + 1;
    if (name.empty() || name == ".") continue;
    int fd = openat(cur.get(), name.c_str(), kDirFlags);
    if (fd < 0 && errno == ENOENT && make == MakeDirs::kYes) {
      if (!make_in(cur, name, err)) return 0;
      fd = openat(cur.get(), name.c_str(), kDirFlags);
    }
    if (fd >= 0) {
      cur.reset(fd);
      continue;
    }
    if (errno != ELOOP && errno != ENOTDIR) return sys_fail(err, errno, NULL);
    std::string to;
    if (!follow_link_at(cur, name, &to, err)) return 0;
    if (++links > MAX_LINKS) return sys_fail(err, ELOOP, NULL);
    rest = at < rest.size() ? to + "/" + rest.substr(at) : to;
    at = 0;
    if (to[0] == '/' && !open_start(rest, &cur, err)) return 0;
  }
  *out = std::move(cur);
  return 1;
}

int reach_parent(const char* path, MakeDirs make, PathParent* out, SysError* err) {
  out->name = path_name(path);
  if (out->name.empty()) return sys_fail(err, EISDIR, NULL);
  return reach_dir(path_dir(path).c_str(), make, &out->dir, err);
}

UniqueFd open_listing(const UniqueFd& dir) {
  return UniqueFd(openat(dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

int rename_here(const char* from, const char* to, SysError* err) {
  PathParent target;
  if (!reach_parent(to, MakeDirs::kNo, &target, err)) return 0;
  return renameat(target.dir.get(), path_name(from).data(), target.dir.get(), target.name.c_str()) == 0 ||
         sys_fail(err, errno, "cannot rename");
}

int remove_here(const char* path, SysError* err) {
  PathParent p;
  if (!reach_parent(path, MakeDirs::kNo, &p, err)) return 0;
  return unlinkat(p.dir.get(), p.name.c_str(), 0) == 0 || sys_fail(err, errno, "cannot remove");
}
