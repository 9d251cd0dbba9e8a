// Reading the ignore files of a tree being walked. They lie in folders
// anyone may have written, so none is read through a symlink, and only a
// regular file is read: a FIFO or device in its place is passed over at
// once rather than waited on.
#ifndef VORLIX_WALK_IGNORE_FILE_H
#define VORLIX_WALK_IGNORE_FILE_H

#include <string>

#include "sys/unique_fd.h"
#include "walk/ignore_list.h"

// The directory `name` in directory `dir_fd` (AT_FDCWD: a path), no
// symlink followed at its last component.
UniqueFd open_dir_at(int dir_fd, const char* name);

// The patterns of the file `name` in directory `dir_fd`. A file that is
// missing, a symlink, no regular file, unreadable or over 16 MB (git reads
// any size; no real one comes near) gives no patterns. Returns false only
// when memory runs out.
bool ignore_file_read(int dir_fd, const char* name, IgnoreList* list);

// The git directory of the work tree whose top is open as `top_fd`: its
// .git folder, or where a .git file points (a linked worktree's or a
// submodule's), and there the common directory a worktree shares with its
// main tree. Not open when there is none.
UniqueFd open_git_dir(int top_fd);

// The patterns of the user's own global excludes file, which may be a
// symlink (as dotfile managers make them); missing or unreadable, none.
// Returns false only when memory runs out.
bool ignore_file_read_own(const char* path, IgnoreList* list);

#endif
