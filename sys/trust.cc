#include "sys/trust.h"

#include <errno.h>
#include <unistd.h>

#include "sys/path.h"

int link_may_be_followed(const struct stat* link, const struct stat* dir, uid_t me) {
  int shared = (dir->st_mode & S_ISVTX) && (dir->st_mode & S_IWOTH);
  return !shared || link->st_uid == me || link->st_uid == dir->st_uid;
}

int owner_trusted(uid_t owner, uid_t me) {
  return owner == me || owner == 0;
}

int file_trusted(const char* path, const struct stat* st, SysError* err) {
  uid_t me = geteuid();
  if (!owner_trusted(st->st_uid, me)) return sys_fail(err, EACCES, "will not use another user's file");
  char dir[SYS_PATH_MAX];
  struct stat d;
  path_dir(path, dir);
  // A directory that cannot be looked at says nothing against the file.
  if (stat(dir, &d) == 0 && !owner_trusted(d.st_uid, me))
    return sys_fail(err, EACCES, "will not use a file in another user's directory");
  return 1;
}
