// The directories waiting to be read, shared by the walking threads. Each
// thread keeps its own stack and hands half of it over when others wait;
// what is handed over goes by path, as a descriptor means nothing in the
// descriptor table of another thread.
#ifndef VORLIX_WALK_WORK_LIST_H
#define VORLIX_WALK_WORK_LIST_H

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "sys/unique_fd.h"

// An open directory its queued children are opened from; closed by the
// last of them. Only the thread that opened it ever touches it, so its
// count is a plain int kept by hand (dir_handle_release) rather than a
// shared_ptr's atomic one, and the items that hold it stay plain to copy.
struct DirHandle {
  UniqueFd fd;
  int refs;
  int* open_count;  // its thread's count of kept descriptors

  DirHandle(UniqueFd dir, int* count) : fd(std::move(dir)), refs(0), open_count(count) { ++*open_count; }
  ~DirHandle() { --*open_count; }
  DirHandle(const DirHandle&) = delete;
  DirHandle& operator=(const DirHandle&) = delete;
};

struct IgnoreFrame;

struct WalkItem {
  const char* line;   // its own index line, in a line store
  DirHandle* parent;  // NULL: opened by its path (always so in a WorkList)
  uint32_t len;       // of the line
  uint32_t root;      // which root it lies under
  uint16_t name_off;  // where its name starts in the line
  uint8_t is_root;
  uint8_t bounds_below;  // some boundary lies below it
  const IgnoreFrame* ignore;  // git's rules that judged it; NULL: in no work tree
};

struct WorkList {
  std::mutex lock;
  std::condition_variable wake;
  std::vector<WalkItem> items;  // taken from the back
  std::atomic<int> idle{0};  // threads waiting for work
  int workers = 0;
  int done = 0;
};

// Appends items and wakes waiting threads. Returns 0 when memory runs out.
int work_list_give(WorkList* list, const WalkItem* items, size_t n);
// Takes one item, waiting while others may still add some. Returns 0 when
// the walk is over: nothing left and every thread waiting, or ended.
int work_list_take(WorkList* list, WalkItem* out);
// Ends the walk early: every waiting thread returns.
void work_list_end(WorkList* list);

// Drops a child's hold on its parent (may be NULL); the last one closes it.
void dir_handle_release(DirHandle* handle);

#endif
