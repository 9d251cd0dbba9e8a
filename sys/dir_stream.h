// A directory's listing owned: closed (its descriptor too) when its owner
// goes.
#ifndef VORLIX_SYS_DIR_STREAM_H
#define VORLIX_SYS_DIR_STREAM_H

#include <dirent.h>

#include <memory>

#include "sys/unique_fd.h"

struct DirStreamClose {
  void operator()(DIR* d) const { closedir(d); }
};
using DirStream = std::unique_ptr<DIR, DirStreamClose>;

// The listing of the directory open on `fd`, which it takes over: closed
// with the listing, or at once when none can be made (null then).
DirStream dir_stream_of(UniqueFd fd);

#endif
