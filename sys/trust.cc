/*
 * Decides by comparing owners and mode bits whether a link or directory is acceptable, root
 * counting as the user's equal.
 */
#include "sys/trust.h"

#include <errno.h>
#include <unistd.h>


int link_may_be_followed(const struct stat* link, const struct stat* dir, uid_t me) {
  // Both bits are needed: mode 1777 is shared, 0777 is not.
  int shared = (dir->st_mode & S_ISVTX) && (dir->st_mode & S_IWOTH);
  return !shared || link->st_uid == me || link->st_uid == dir->st_uid;
}

const char* link_refusal(const struct stat* link, const struct stat* dir, uid_t me) {
  // For user 1000, a link of user 1001 in root's directory fails the second test under mode 1777,
  // the third under 0755.
  if (!owner_trusted(dir->st_uid, me)) return "will not follow a link in another user's directory";
  if (!link_may_be_followed(link, dir, me)) return "cannot follow the link";
  return owner_trusted(link->st_uid, me) ? NULL : "will not follow another user's link";
}

int owner_trusted(uid_t owner, uid_t me) {
  return owner == me || owner == 0;
}

int dir_trusted(const UniqueFd& dir, SysError* err) {
  struct stat d;
  // A directory that cannot be looked at says nothing against the file.
  if (fstat(dir.get(), &d) == 0 && !owner_trusted(d.st_uid, geteuid()))
    return sys_fail(err, EACCES, "will not use a file in another user's directory");
  return 1;
}
