// One walking thread: it takes a directory, reads it once, writes the lines
// of the directories in it and queues them, until the walk is over.
// getdents64 by hand rather than readdir or std::filesystem: one call fills
// a large buffer, and the entry's type spares a stat for nearly every child.
#ifndef VORLIX_WALK_WALKER_H
#define VORLIX_WALK_WALKER_H

#include <stddef.h>
#include <sys/types.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "index/line_rules.h"
#include "walk/boundaries.h"
#include "walk/ignore_rules.h"
#include "walk/line_store.h"
#include "walk/walk.h"
#include "walk/work_list.h"

// What all the threads of one walk share.
struct Walk {
  const WalkOptions* options;
  WorkList list;
  BoundaryList bounds;
  std::vector<dev_t> root_devs;  // each root's device, known once the root is open
  std::atomic<size_t> found;
  int private_handle_cap;    // descriptors a thread with a table of its own may keep
  std::atomic<int> failed;   // memory ran out
  std::atomic<int> stopped;  // `stop` was seen
  std::atomic<long long> next_progress_ns;
  std::mutex progress_lock;
  IgnoreShared ignore;
  IgnoreFrames root_rules;  // those the roots start under
};

struct WalkWorker {
  Walk* walk;
  LineStore out;
  WalkCounts counts;  // `found` is kept by the walk
  std::vector<WalkItem> stack;  // this thread's own queue, newest last
  std::unique_ptr<char[]> dents;  // the getdents64 buffer
  int open_handles;             // descriptors kept open for children, in its own table
  int handle_cap;
  IgnoreFrames ignore_frames;  // the rules of the directories it read
  char line[INDEX_LINE_MAX + 2];
  char path[INDEX_LINE_MAX + 2];
};

enum { WALK_DENTS_BYTES = 32768 };

// Runs until the walk is over or ended; holds nothing open afterwards.
void walker_run(WalkWorker* worker);
// The same on a thread of its own: first it takes a descriptor table of its
// own, so that opening and closing take no lock other threads contend for
// (where that is refused it goes on with the shared one); at the end it
// sorts its lines.
void walker_thread(WalkWorker* worker, int unshare_table);

// 1 when an entry of directory `fd` with this getdents64 type is a
// directory; only an unknown type costs a stat, and a symlink is none.
int walker_is_directory(int fd, const char* name, unsigned char type);

#endif
