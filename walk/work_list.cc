/*
 * Passes directories between threads under one mutex, last in, first out, and finds the end of the
 * walk by counting idle threads. Once done is set, work_list_take returns 0 even if items remain.
 */
#include "walk/work_list.h"


int work_list_give(WorkList* list, const WalkItem* items, size_t n) {
  std::lock_guard<std::mutex> hold(list->lock);
  list->items.insert(list->items.end(), items, items + n);
  if (n == 1) {
    list->wake.notify_one();
  } else {
    list->wake.notify_all();
  }
  return 1;
}

int work_list_take(WorkList* list, WalkItem* out) {
  std::unique_lock<std::mutex> hold(list->lock);
  for (;;) {
    if (list->done) return 0;
    if (!list->items.empty()) {
      *out = list->items.back();
      list->items.pop_back();
      return 1;
    }
    // The last thread to run dry ends the walk: nobody is left to add work.
    if (list->idle.load(std::memory_order_relaxed) + 1 == list->workers) {
      list->done = 1;
      list->wake.notify_all();
      return 0;
    }
    // Counted before the wait lets go of the lock: with 4 workers, the fourth to find nothing sees
    // 3 idle and ends the walk instead of sleeping forever.
    list->idle.fetch_add(1, std::memory_order_relaxed);
    list->wake.wait(hold);
    list->idle.fetch_sub(1, std::memory_order_relaxed);
  }
}

void work_list_end(WorkList* list) {
  std::lock_guard<std::mutex> hold(list->lock);
  list->done = 1;
  list->wake.notify_all();
}

void dir_handle_release(DirHandle* handle) {
  if (!handle) return;
  if (--handle->refs == 0) delete handle;
}
