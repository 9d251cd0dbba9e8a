// Where a path really leads when its last component is a symlink: every
// link the program follows on purpose is followed here.
#ifndef VORLIX_SYS_LINK_TARGET_H
#define VORLIX_SYS_LINK_TARGET_H

#include <string>

#include "sys/error.h"

// Follows `path` through symlinks (a relative link read against the link's
// own directory) to the first name that is no symlink, which may not exist
// yet: a dangling link leads to where its file would be. Fails with ELOOP
// after 40 links, ENAMETOOLONG when it is longer than SYS_PATH_MAX allows, EACCES at a link the
// kernel's protected-symlinks rule would not follow, or that another user
// owns, or that is in another user's directory, wherever on the path it is
// met (sys/path_walk.h). Whoever opens the result
// opens it with O_NOFOLLOW, so that a link put there since is not followed.
int link_target(const char* path, std::string* out, SysError* err);

#endif
