#include "walk/walk.h"

#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include <new>
#include <thread>
#include <vector>

#include "index/line_rules.h"
#include "sys/clock.h"
#include "sys/process.h"
#include "walk/ignore_file.h"
#include "walk/mounts.h"
#include "walk/walker.h"

// One thread per core this process may run on (taskset counts), not per
// core of the machine.
static int thread_count(const WalkOptions* o) { return o->threads > 0 ? o->threads : usable_cpus(); }

// Descriptors kept for queued children in one table shared by `threads`:
// a share of the limit, leaving the rest to the caller and to the
// directories being read.
static int handle_cap(int threads) {
  struct rlimit lim;
  long cap = 256;
  if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) cap = (long)lim.rlim_cur / 2;
  cap -= threads + 16;
  if (cap > 4096) cap = 4096;
  return cap > 0 ? (int)cap : 0;
}

static int same_line(const char* a, size_t alen, const char* b, size_t blen) {
  return alen == blen && memcmp(a, b, alen) == 0;
}

// Each root's index line, made once; len -1 for a root no line can carry.
struct RootLines {
  char (*text)[INDEX_LINE_MAX + 1];
  int* lens;
};

static void make_root_lines(const WalkOptions* o, RootLines* roots, WalkCounts* counts) {
  for (int i = 0; i < o->root_count; i++) {
    LineRefusal why;
    roots->lens[i] = index_line_for_path(roots->text[i], o->roots[i], strlen(o->roots[i]), &why);
    if (why == LINE_BAD_NAME) counts->skipped_names++;
    if (why == LINE_TOO_LONG) counts->skipped_long++;
  }
}

// The roots' lines and the mount points not entered, sorted.
static int make_bounds(Walk* walk, const RootLines* roots) {
  const WalkOptions* o = walk->options;
  for (int i = 0; i < o->root_count; i++) {
    if (roots->lens[i] < 0) continue;
    if (!boundary_add(&walk->bounds, roots->text[i], (size_t)roots->lens[i], BOUNDARY_ROOT)) return 0;
  }
  const char* table = o->mountinfo ? o->mountinfo : "/proc/self/mountinfo";
  if (!mounts_add_skipped(&walk->bounds, table)) return 0;
  boundary_sort(&walk->bounds);
  return 1;
}

// Writes each root's line and queues it; a root given twice is walked once.
static int queue_roots(Walk* walk, WalkWorker* first, const RootLines* roots) {
  for (int i = 0; i < walk->options->root_count; i++) {
    size_t len = (size_t)roots->lens[i];
    if (roots->lens[i] < 0) continue;
    int repeat = 0;
    for (int j = 0; j < i && !repeat; j++)
      repeat = same_line(roots->text[i], len, roots->text[j], (size_t)roots->lens[j]);
    if (repeat) continue;
    char* stored = line_store_reserve(&first->out, len + 1);
    if (!stored) return 0;
    memcpy(stored, roots->text[i], len);
    stored[len] = '\n';
    uint8_t below = (uint8_t)boundary_below(&walk->bounds, stored, len);
    WalkItem item = {stored, NULL, (uint32_t)len, (uint32_t)i, 0, 1, below, NULL};
    if (walk->options->git_ignore) {
      IgnoreRules r = ignore_rules_above(&walk->root_rules, &walk->ignore, walk->options->roots[i]);
      if (r.out_of_memory) return 0;
      item.ignore = r.frame;
    }
    if (!work_list_give(&walk->list, &item, 1)) return 0;
    walk->found.fetch_add(1, std::memory_order_relaxed);
  }
  return 1;
}

static void run_threads(WalkWorker* workers, int n, int unshare_table) {
  std::thread* others = new (std::nothrow) std::thread[n - 1];
  int started = others ? n - 1 : 0;
  for (int i = 0; i < started; i++) others[i] = std::thread(walker_thread, &workers[i + 1], unshare_table);
  // The calling thread walks too, in the caller's table (which the others
  // have left); with one thread no other is started.
  walker_thread(&workers[0], 0);
  for (int i = 0; i < started; i++) others[i].join();
  delete[] others;
}

static int prepare(Walk* walk, WalkWorker* workers, int n, const RootLines* roots) {
  for (int i = 0; i < n; i++) {
    workers[i].walk = walk;
    workers[i].dents = (char*)malloc(WALK_DENTS_BYTES);
    if (!workers[i].dents) return 0;
  }
  const char* global = walk->options->git_excludes;
  if (walk->options->git_ignore && global && global[0] == '/') {
    if (!ignore_file_read_own(global, &walk->ignore.global)) return 0;
  } else if (walk->options->git_ignore && global) {
    walk->ignore.global_in_tree = global;
  }
  if (!make_bounds(walk, roots) || !queue_roots(walk, &workers[0], roots)) return 0;
  walk->list.workers = n;
  for (int i = 0; i < n; i++) workers[i].handle_cap = handle_cap(n) / n;
  walk->private_handle_cap = handle_cap(1);
  walk->next_progress_ns.store(clock_ns() + 100000000LL, std::memory_order_relaxed);
  return 1;
}

static void add_counts(WalkCounts* sum, const WalkCounts* c) {
  sum->skipped_names += c->skipped_names;
  sum->skipped_long += c->skipped_long;
  sum->unreadable += c->unreadable;
  sum->excluded += c->excluded;
  sum->mounts_skipped += c->mounts_skipped;
  sum->ignored += c->ignored;
}

// The counts and the lines of every thread into the result.
static int gather(Walk* walk, WalkWorker* workers, int n, WalkResult* result) {
  // Left queued by a stop: handed over by path, they hold no descriptor
  // (each thread closed its own as it ended) and their lines are in the
  // stores already, so only their room goes, before the merge needs more.
  std::vector<WalkItem>().swap(walk->list.items);
  for (int i = 0; i < n; i++) add_counts(&result->counts, &workers[i].counts);
  result->counts.found = walk->found.load();
  if (n < 1) return 0;
  LineStore* stores = new (std::nothrow) LineStore[(size_t)n];
  if (!stores) return 0;
  for (int i = 0; i < n; i++) stores[i] = workers[i].out, workers[i].out = LineStore{};
  result->stores = stores;
  result->store_count = n;
  return line_stores_merge(stores, n, n, &result->lines);
}

static void free_walk(Walk* walk, WalkWorker* workers, int n) {
  boundary_free(&walk->bounds);
  free(walk->root_devs);
  for (int i = 0; i < n; i++) {
    line_store_free(&workers[i].out);
    free(workers[i].dents);
  }
}

int walk_run(const WalkOptions* options, WalkResult* result) {
  walk_result_free(result);
  result->counts = WalkCounts{};
  result->stopped = 0;
  int n = thread_count(options);
  size_t roots_room = (size_t)options->root_count + 1;
  Walk* walk = new (std::nothrow) Walk();
  WalkWorker* workers = new (std::nothrow) WalkWorker[n]();
  RootLines roots = {(char(*)[INDEX_LINE_MAX + 1]) malloc(roots_room * (INDEX_LINE_MAX + 1)),
                     (int*)malloc(sizeof(int) * roots_room)};
  int ok = walk && workers && roots.text && roots.lens;
  if (ok) {
    walk->options = options;
    walk->root_devs = (dev_t*)calloc(roots_room, sizeof(dev_t));
    make_root_lines(options, &roots, &result->counts);
    ok = walk->root_devs && prepare(walk, workers, n, &roots);
  }
  if (ok) {
    run_threads(workers, n, !options->shared_table);
    ok = gather(walk, workers, n, result);
  }
  if (walk && workers) {
    result->stopped = walk->stopped.load();
    ok = ok && !walk->failed.load() && !result->stopped;
    free_walk(walk, workers, n);
  } else {
    ok = 0;
  }
  delete walk;
  delete[] workers;
  free(roots.text);
  free(roots.lens);
  return ok;
}

void walk_result_free(WalkResult* result) {
  LineList().swap(result->lines);
  for (int i = 0; i < result->store_count; i++) line_store_free(&result->stores[i]);
  delete[] result->stores;
  result->stores = nullptr;
  result->store_count = 0;
}

WalkResult::~WalkResult() { walk_result_free(this); }
