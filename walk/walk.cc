#include "walk/walk.h"

#include <string.h>
#include <sys/resource.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "index/line_rules.h"
#include "sys/clock.h"
#include "sys/process.h"
#include "walk/ignore_file.h"
#include "walk/mounts.h"
#include "walk/walker.h"

// One thread per core this process may run on (taskset counts), not per
// core of the machine.
static int thread_count(const WalkOptions* o) {
  int n = o->threads > 0 ? o->threads : usable_cpus();
  return n > 0 ? n : 1;
}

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

// Each root's index line, made once; none for a root no line can carry.
struct RootLine {
  std::string text;
  bool usable = false;
};

static std::vector<RootLine> make_root_lines(const WalkOptions* o, WalkCounts* counts) {
  std::vector<RootLine> roots((size_t)o->root_count);
  char line[INDEX_LINE_MAX + 1];
  for (int i = 0; i < o->root_count; i++) {
    LineRefusal why;
    int len = index_line_for_path(line, o->roots[i], strlen(o->roots[i]), &why);
    if (why == LINE_BAD_NAME) counts->skipped_names++;
    if (why == LINE_TOO_LONG) counts->skipped_long++;
    if (len >= 0) roots[(size_t)i] = RootLine{std::string(line, (size_t)len), true};
  }
  return roots;
}

// The roots' lines and the mount points not entered, sorted.
static int make_bounds(Walk* walk, const std::vector<RootLine>& roots) {
  for (const RootLine& r : roots)
    if (r.usable) boundary_add(&walk->bounds, r.text.data(), r.text.size(), BOUNDARY_ROOT);
  const WalkOptions* o = walk->options;
  const char* table = o->mountinfo ? o->mountinfo : "/proc/self/mountinfo";
  if (!mounts_add_skipped(&walk->bounds, table)) return 0;
  boundary_sort(&walk->bounds);
  return 1;
}

// Writes each root's line and queues it; a root given twice is walked once.
static int queue_roots(Walk* walk, WalkWorker* first, const std::vector<RootLine>& roots) {
  for (int i = 0; i < walk->options->root_count; i++) {
    const RootLine& root = roots[(size_t)i];
    if (!root.usable) continue;
    int repeat = 0;
    for (int j = 0; j < i && !repeat; j++) repeat = roots[(size_t)j].usable && roots[(size_t)j].text == root.text;
    if (repeat) continue;
    size_t len = root.text.size();
    char* stored = line_store_reserve(&first->out, len + 1);
    if (!stored) return 0;
    memcpy(stored, root.text.data(), len);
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
  std::vector<std::thread> others;
  for (int i = 1; i < n; i++) others.emplace_back(walker_thread, &workers[i], unshare_table);
  // The calling thread walks too, in the caller's table (which the others
  // have left); with one thread no other is started.
  walker_thread(&workers[0], 0);
  for (std::thread& t : others) t.join();
}

static int prepare(Walk* walk, WalkWorker* workers, int n, const std::vector<RootLine>& roots) {
  for (int i = 0; i < n; i++) {
    workers[i].walk = walk;
    workers[i].dents.reset(new char[WALK_DENTS_BYTES]);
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
static void gather(Walk* walk, WalkWorker* workers, int n, WalkResult* result) {
  // Left queued by a stop: handed over by path, they hold no descriptor
  // (each thread closed its own as it ended) and their lines are in the
  // stores already, so only their room goes, before the merge needs more.
  std::vector<WalkItem>().swap(walk->list.items);
  for (int i = 0; i < n; i++) add_counts(&result->counts, &workers[i].counts);
  result->counts.found = walk->found.load();
  result->stores.reserve((size_t)n);
  for (int i = 0; i < n; i++) result->stores.push_back(std::move(workers[i].out));
  line_stores_merge(result->stores.data(), n, n, &result->refs, &result->chunks);
}

int walk_run(const WalkOptions* options, WalkResult* result) {
  *result = WalkResult();
  int n = thread_count(options);
  auto walk = std::make_unique<Walk>();
  std::unique_ptr<WalkWorker[]> workers(new WalkWorker[(size_t)n]());
  walk->options = options;
  walk->root_devs.resize((size_t)options->root_count);
  std::vector<RootLine> roots = make_root_lines(options, &result->counts);
  int ok = prepare(walk.get(), workers.get(), n, roots);
  if (ok) {
    run_threads(workers.get(), n, !options->shared_table);
    gather(walk.get(), workers.get(), n, result);
  }
  result->stopped = walk->stopped.load();
  return ok && !walk->failed.load() && !result->stopped;
}
