// Reaching the directory of a file of ours one component at a time, so
// that a link anywhere in the path (not only the last component) meets the
// same judgement: a folder of the path that another user swapped for a
// link in a shared directory is refused, not followed. Whatever is then
// done to the file is done relative to the directory reached, so that no
// name is looked up again. Every open, make, rename and removal of a file
// of ours goes through here (sys/open_file.h and the procedures below); a
// new file of ours beside the index gets the same treatment by using them.
#ifndef VORLIX_SYS_PATH_WALK_H
#define VORLIX_SYS_PATH_WALK_H

#include <string>

#include "sys/error.h"
#include "sys/unique_fd.h"

enum class MakeDirs { kNo, kYes };

// The directory that holds a path's last component, and that component.
struct PathParent {
  UniqueFd dir;      // an O_PATH descriptor of the directory
  std::string name;  // the last component as the path names it (never followed here)
};

// Opens the directory `dir` by walking it from / (or the working directory
// for a relative path) one component at a time. A symlink met on the way
// is followed only where link_refusal (sys/trust.h) allows, else EACCES
// with the refusal as the step; at most 40 are followed (ELOOP). With
// MakeDirs::kYes a missing directory is made, mode 0700, and only inside
// one of the user's or root's. Fails with the errno of the step that
// failed (ENOENT, ENOTDIR, ...) and a NULL step where nothing was refused.
int reach_dir(const char* dir, MakeDirs make, UniqueFd* out, SysError* err);

// The same for the directory that holds `path`; a path without a slash is
// in the working directory.
int reach_parent(const char* path, MakeDirs make, PathParent* out, SysError* err);

// The text of the symlink `name` in `dir` where link_refusal allows it to
// be followed (else EACCES, the refusal the step); ENOTDIR when it is no link.
int follow_link_at(const UniqueFd& dir, const std::string& name, std::string* to, SysError* err);

// A readable descriptor of the directory an O_PATH one names (to list or
// sync it), or none.
UniqueFd open_listing(const UniqueFd& dir);

// Renames `from` to `to`, two names in the same directory, through the
// directory reached for `to`.
int rename_here(const char* from, const char* to, SysError* err);

// Removes the file at `path` through its directory.
int remove_here(const char* path, SysError* err);

#endif
