// The directory walk behind /scan: every directory at or below each root,
// read once by a thread per core, written as index lines.
#ifndef VORLIX_WALK_WALK_H
#define VORLIX_WALK_WALK_H

#include <signal.h>
#include <stddef.h>

#include <string>
#include <vector>

#include "index/line_span.h"
#include "walk/line_store.h"

struct WalkOptions {
  const char* const* roots;  // absolute real paths (already resolved)
  int root_count;
  int hidden;           // 1: enter and list names that begin with a dot
  int one_file_system;  // 1: stay on each root's own device
  const std::string* excludes;  // name globs (node_modules) or absolute path globs (/home/*/tmp)
  size_t exclude_count;
  int git_ignore;           // 1: leave out what git would ignore inside a work tree
  const char* git_excludes;  // the user's global git excludes: absolute, or from each tree's top (may be NULL)
  int threads;                         // 0: one per core
  volatile sig_atomic_t* stop;         // becomes non-zero: stop soon (may be NULL)
  // Called now and then with the directories found so far, from one thread
  // at a time, at most ten times a second. May be NULL.
  void (*progress)(void* ctx, size_t found);
  void* progress_ctx;
  // The mount table read; NULL: /proc/self/mountinfo (tests give their own).
  const char* mountinfo;
  // Called before each directory below a root is opened, with its index
  // line (not NUL-terminated), from any thread. May be NULL; a seam for
  // tests that change the tree in the middle of a walk.
  void (*before_open)(void* ctx, const char* line, size_t len);
  void* before_open_ctx;
  // 1: the threads share one descriptor table, as where taking one's own is
  // refused; a seam for tests.
  int shared_table;
};

struct WalkCounts {
  size_t found;           // lines written, the roots included
  size_t skipped_names;   // a name holding a backslash, LF or CR (with all below it)
  size_t skipped_long;    // a path over INDEX_LINE_MAX bytes
  size_t unreadable;      // directories that could not be opened or read
  size_t excluded;        // directories left out by an exclusion (with all below it)
  size_t mounts_skipped;  // mount points not entered (pseudo, network, FUSE, other device)
  size_t ignored;         // directories git's ignore rules leave out (with all below them)
};

// The lines are kept where the walking threads wrote them, not copied into
// one buffer: at a million directories a copy would double the scan's peak.
// Moved, not copied.
struct WalkResult {
  PagedLines refs;  // one index line per directory, in index order, over `stores`
  std::vector<const char*> chunks;  // the stores' text, as `refs` counts it
  std::vector<LineStore> stores;
  WalkCounts counts = {};
  int stopped = 0;  // 1 when `stop` ended the walk early

  LineSpan found_lines() const { return LineSpan(refs.data(), chunks.data(), refs.size()); }
};

// Walks every root. Returns 1, or 0 when memory ran out or the walk was
// stopped (then `stopped` is 1).
int walk_run(const WalkOptions* options, WalkResult* result);

#endif
