// Whom a file of ours may come from. A file in a folder others can write
// may have been put there, or swapped for a symlink, by another user; these
// rules decide what the program still takes as its own.
#ifndef VORLIX_SYS_TRUST_H
#define VORLIX_SYS_TRUST_H

#include <sys/stat.h>
#include <sys/types.h>

#include "sys/error.h"
#include "sys/unique_fd.h"

// The kernel's protected-symlinks rule: a symlink in a sticky
// world-writable directory is followed only when it belongs to the user
// following it or to the directory's owner.
int link_may_be_followed(const struct stat* link, const struct stat* dir, uid_t me);

// Why the symlink `link`, held by `dir`, is not to be followed (a message's
// step), or NULL when it may be: beyond the kernel's rule, a link of ours
// and the directory that holds it belong to the user or to root, since
// whoever owns either can point the link anywhere.
const char* link_refusal(const struct stat* link, const struct stat* dir, uid_t me);

// A file or directory of ours may belong to the user or to root, never to
// another user, who could change or replace it at will.
int owner_trusted(uid_t owner, uid_t me);

// Checks the owner of a directory reached for a file of ours
// (sys/path_walk.h); fails with EACCES when another user owns it. Asked
// before a file is made there, so that nothing of ours is left in a
// directory it refuses.
int dir_trusted(const UniqueFd& dir, SysError* err);

#endif
