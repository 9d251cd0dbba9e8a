/*
 * Decides by owner, and for links also by the directory's mode, whether a file is accepted. The
 * link functions compare values handed to them; dir_of_trusted and file_trusted take the effective
 * user and report through err. file_trusted looks at the file first, then at its directory.
 */
#include "sys/trust.h"

#include <errno.h>
#include <unistd.h>

#include "sys/path.h"

int link_may_be_followed(const struct stat* link, const struct stat* dir, uid_t me) {
  // Both bits are needed: 01777 counts as shared, 0777 and 01775 do not.
  int shared = (dir->st_mode & S_ISVTX) && (dir->st_mode & S_IWOTH);
  return !shared || link->st_uid == me || link->st_uid == dir->st_uid;
}

const char* link_refusal(const struct stat* link, const struct stat* dir, uid_t me) {
  // The directory comes first, so another user's link in their own directory is refused for the
  // directory, not for the link.
  if (!owner_trusted(dir->st_uid, me)) return "will not follow a link in another user's directory";
  if (!link_may_be_followed(link, dir, me)) return "cannot follow the link";
  return owner_trusted(link->st_uid, me) ? NULL : "will not follow another user's link";
}

int owner_trusted(uid_t owner, uid_t me) {
  return owner == me || owner == 0;
}

int dir_of_trusted(const char* path, SysError* err) {
  char dir[SYS_PATH_MAX];
  struct stat d;
  path_dir(path, dir);
  // A directory that cannot be looked at says nothing against the file.
  if (stat(dir, &d) == 0 && !owner_trusted(d.st_uid, geteuid()))
    return sys_fail(err, EACCES, "will not use a file in another user's directory");
  return 1;
}

int file_trusted(const char* path, const struct stat* st, SysError* err) {
  if (!owner_trusted(st->st_uid, geteuid())) return sys_fail(err, EACCES, "will not use another user's file");
  return dir_of_trusted(path, err);
}
