#include "tool/scan.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "index/line_rules.h"
#include "index/names_file.h"
#include "index/paths.h"
#include "sys/clock.h"
#include "sys/dirs.h"
#include "sys/file_io.h"
#include "sys/link_target.h"
#include "sys/mapped_file.h"
#include "sys/open_file.h"
#include "sys/path.h"
#include "sys/process.h"
#include "tool/index_rewrite.h"
#include "tool/say.h"
#include "walk/exclude.h"
#include "walk/git_config.h"
#include "walk/walk.h"

enum { MAX_ROOTS = 256 };

static volatile sig_atomic_t g_stop = 0;
static const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

static void on_stop(int sig) { g_stop = sig; }

static void catch_stop_signals(void) {
  struct sigaction sa = {};
  sa.sa_handler = on_stop;
  sigemptyset(&sa.sa_mask);
  for (int s : kStopSignals) {
    struct sigaction old;
    sigaction(s, NULL, &old);
    // A signal the caller ignores (nohup) stays ignored.
    if (old.sa_handler != SIG_IGN) sigaction(s, &sa, NULL);
  }
}

struct ScanArgs {
  int hidden = 0, one_file_system = 0;
  int quiet = 0;  // no progress, no summary: for cron, which mails whatever is printed
  int no_ignore = 0;  // index what git would ignore too
  ExcludeList excludes;
  std::vector<std::string> roots;  // real paths
};

// A DIR resolved to its real path; 0 (after saying why) when it is none.
static int add_root(ScanArgs* a, const char* dir) {
  if (a->roots.size() == MAX_ROOTS) {
    say("at most %d directories can be scanned at once; the index is unchanged", MAX_ROOTS);
    return 0;
  }
  char real[SYS_PATH_MAX];
  if (!realpath(dir, real) || !is_directory(real)) {
    say("%s is not a directory; the index is unchanged", dir);
    return 0;
  }
  a->roots.emplace_back(real);
  return 1;
}

static int parse_scan_args(ScanArgs* a, char** args, int count, int* status) {
  int options = 1;
  for (int i = 0; i < count; i++) {
    const char* w = args[i];
    if (options && strcmp(w, "--") == 0) {
      options = 0;
    } else if (options && strcmp(w, "--hidden") == 0) {
      a->hidden = 1;
    } else if (options && strcmp(w, "--one-file-system") == 0) {
      a->one_file_system = 1;
    } else if (options && strcmp(w, "--quiet") == 0) {
      a->quiet = 1;
    } else if (options && strcmp(w, "--no-ignore") == 0) {
      a->no_ignore = 1;
    } else if (options && strcmp(w, "--exclude") == 0) {
      if (i + 1 == count) return *status = usage_error("--exclude needs a pattern"), 0;
      exclude_add(&a->excludes, args[++i]);
    } else if (options && w[0] == '-') {
      return *status = usage_error("/scan has no option %s", w), 0;
    } else if (!add_root(a, w)) {
      return *status = STATUS_NOTHING, 0;
    }
  }
  const char* home = getenv("HOME");
  if (a->roots.empty() && !(home && home[0] == '/' && add_root(a, home))) {
    if (!home) say("HOME is not set: name the directories to scan");
    return *status = STATUS_NOTHING, 0;
  }
  return 1;
}

static int line_of_root(const char* root, char* line, size_t* len) {
  int n = index_line_for_path(line, root, strlen(root), NULL);
  if (n < 0) return 0;
  *len = (size_t)n;
  return 1;
}

static int held_before(const ScanMerge* m, const Line* l) {
  return std::binary_search(m->before, m->before + m->before_count, *l, line_less);
}

// Any directory from below the root down to the line's own that an
// exclude pattern names, as the walk would have met them.
static int excluded_below(const ScanMerge* m, const Line* l, size_t root_len) {
  if (m->exclude_count == 0 || l->len > INDEX_LINE_MAX) return 0;
  char path[INDEX_LINE_MAX + 1];
  index_path_for_line(path, l->text, l->len);
  for (size_t end = root_len + 1; end <= l->len; end++) {
    if (end < l->len && path[end] != '/') continue;
    char keep = path[end];
    path[end] = '\0';
    const char* name = path_name(path).data();
    int hit = exclude_matches(m->excludes, m->exclude_count, name, path);
    path[end] = keep;
    if (hit) return 1;
  }
  return 0;
}

struct MergeState {
  const ScanMerge* m;
};

static int stale(const MergeState* st, const Line* l, size_t root_len) {
  const ScanMerge* m = st->m;
  if (!held_before(m, l)) return 0;
  if (line_span_has(m->found, *l))
    return 1;  // found again: its line comes back with the walk's
  if (excluded_below(m, l, root_len)) return 1;
  char path[INDEX_LINE_MAX + 1];
  if (l->len > INDEX_LINE_MAX) return 0;
  index_path_for_line(path, l->text, l->len);
  return m->is_gone(path);
}

static int replaced_by_walk(const Line* l, void* ctx) {
  const MergeState* st = (const MergeState*)ctx;
  const ScanMerge* m = st->m;
  for (int i = 0; i < m->root_count; i++)
    if (line_at_or_below(l->text, l->len, m->root_lines[i], m->root_lens[i]))
      return stale(st, l, m->root_lens[i]);
  return 0;
}

int scan_merge(LineList* lines, void* merge) {
  MergeState st = {(const ScanMerge*)merge};
  line_list_filter(lines, replaced_by_walk, &st);
  lines->insert(lines->end(), st.m->found.begin(), st.m->found.end());
  return 1;
}

// The roots' index lines, each as long as its path, on the heap: room for
// as many of the longest on the stack would take half a megabyte.
struct ScanRoots {
  Bytes text;
  const char* lines[MAX_ROOTS];
  size_t lens[MAX_ROOTS];
  int count = 0;
};

static void root_lines_make(const ScanArgs* a, ScanRoots* r) {
  size_t room = 0;
  for (const std::string& root : a->roots) room += root.size() + 1;
  r->text.resize(room);
  char* at = r->text.data();
  for (const std::string& root : a->roots) {
    if (!line_of_root(root.c_str(), at, &r->lens[r->count])) continue;
    r->lines[r->count] = at;
    at += r->lens[r->count++] + 1;
  }
}

static int below_a_root(const ScanRoots* r, const char* line, size_t len) {
  for (int i = 0; i < r->count; i++)
    if (line_at_or_below(line, len, r->lines[i], r->lens[i])) return 1;
  return 0;
}

// The index's lines at or below the roots as the walk starts (none yet: no
// lines), read without the lock: a rewrite renames a whole file into
// place, so this is one version. Only those lines are asked about later,
// so the rest of a large index costs no memory.
struct IndexBefore {
  Bytes data;
  LineList lines;
};

struct BeforeCopy {
  MappedFile map;
  const ScanRoots* roots;
  Bytes* out;
  int sorted;  // the lines are known to be in line order
  int ok;
};

static int keep_line(BeforeCopy* c, const char* text, size_t n) {
  if (!c->out->try_reserve(n + 1)) return 0;
  c->out->append(text, n);
  c->out->push_back('\n');
  return 1;
}

// Every line, each asked whether it lies below a root.
static int copy_by_line(BeforeCopy* c) {
  const char* data = c->map.data;
  size_t len = c->map.len, pos = 0;
  while (pos < len) {
    const char* lf = (const char*)memchr(data + pos, '\n', len - pos);
    size_t end = lf ? (size_t)(lf - data) : len;
    if (below_a_root(c->roots, data + pos, end - pos) && !keep_line(c, data + pos, end - pos)) return 0;
    pos = lf ? end + 1 : len;
  }
  return 1;
}

// Only the places where a root's line stands at a line's start are looked
// at: a search for it passes over the rest far faster than line by line.
static int copy_by_search(BeforeCopy* c, const char* root, size_t root_len) {
  const char* data = c->map.data;
  size_t len = c->map.len, pos = 0;
  while (pos < len) {
    const char* hit = (const char*)memmem(data + pos, len - pos, root, root_len);
    if (!hit) break;
    size_t at = (size_t)(hit - data);
    if (at > 0 && data[at - 1] != '\n') {
      pos = at + 1;
      continue;
    }
    const char* lf = (const char*)memchr(hit, '\n', len - at);
    size_t end = lf ? (size_t)(lf - data) : len;
    if (line_at_or_below(hit, end - at, root, root_len) && !keep_line(c, hit, end - at)) return 0;
    pos = end + 1;
  }
  return 1;
}

// The start of the first line not before `key`, in lines in line order.
static size_t first_not_before(const char* data, size_t len, const char* key, size_t key_len) {
  size_t lo = 0, hi = len;  // lo is a line's start
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    const char* lf = mid > lo ? (const char*)memrchr(data + lo, '\n', mid - lo) : NULL;
    size_t start = lf ? (size_t)(lf - data) + 1 : lo;
    const char* end_lf = (const char*)memchr(data + start, '\n', len - start);
    size_t end = end_lf ? (size_t)(end_lf - data) : len;
    if (line_order(data + start, end - start, key, key_len) < 0)
      lo = end_lf ? end + 1 : len;
    else
      hi = start;
  }
  return lo;
}

// In lines in order, those at or below a root lie between the root's own
// line and the root with "]" (the byte after the separator) in its place:
// two searches find them without reading the rest.
static int copy_by_order(BeforeCopy* c, const char* root, size_t root_len) {
  const char* data = c->map.data;
  size_t len = c->map.len;
  while (root_len > 0 && root[root_len - 1] == '\\') root_len--;
  char past[INDEX_LINE_MAX + 2];
  if (root_len == 0 || root_len > INDEX_LINE_MAX) return copy_by_search(c, root, root_len);
  memcpy(past, root, root_len);
  past[root_len] = '\\' + 1;
  size_t pos = first_not_before(data, len, root, root_len);
  size_t stop = first_not_before(data, len, past, root_len + 1);
  while (pos < stop) {
    const char* lf = (const char*)memchr(data + pos, '\n', len - pos);
    size_t end = lf ? (size_t)(lf - data) : len;
    if (line_at_or_below(data + pos, end - pos, root, root_len) && !keep_line(c, data + pos, end - pos)) return 0;
    pos = lf ? end + 1 : len;
  }
  return 1;
}

static void copy_lines_below(void* ctx) {
  BeforeCopy* c = (BeforeCopy*)ctx;
  const ScanRoots* r = c->roots;
  int whole = 0;  // the root "/" has every line below it
  for (int i = 0; i < r->count; i++) whole |= strspn(r->lines[i], "\\") >= r->lens[i];
  if (whole) {
    c->ok = copy_by_line(c);
    return;
  }
  // Two roots, one below the other, give some lines twice; the sort drops them.
  for (int i = 0; i < r->count; i++)
    if (!(c->sorted ? copy_by_order(c, r->lines[i], r->lens[i]) : copy_by_search(c, r->lines[i], r->lens[i])))
      return;
  c->ok = 1;
}

static int read_index_before(const char* path, const ScanRoots* roots, IndexBefore* b) {
  SysError err = {0, NULL};
  struct stat st;
  UniqueFd fd = open_file(path, FILE_READ, &st, &err);
  if (!fd.valid()) {
    if (err.code == ENOENT || err.code == ENOTDIR) return 1;
    say_failure(&err, path, "; the index is unchanged");
    return 0;
  }
  // A names file that names the index as it stands vouches that a rewrite
  // of ours left it, in order.
  std::string real;
  int sorted = link_target(path, &real, NULL) && names_file_names_index(real.c_str(), st);
  BeforeCopy c = {MappedFile(), roots, &b->data, sorted, 0};
  int mapped = map_file(fd.get(), (size_t)st.st_size, &c.map, &err);
  fd.reset();
  if (!mapped) {
    say_failure(&err, path, "; the index is unchanged");
    return 0;
  }
  int whole = run_map_guarded(copy_lines_below, &c);
  c.map.reset();
  if (!whole) {
    say("%s was cut short by another program while it was read; the index is unchanged", path);
    return 0;
  }
  if (!c.ok || !line_list_split(&b->lines, b->data.data(), b->data.size())) {
    say("out of memory; the index is unchanged");
    return 0;
  }
  line_list_sort_unique(&b->lines);
  return 1;
}

struct Progress {
  long long start_ns;
  int shown;
};

static void show_progress(void* ctx, size_t found) {
  Progress* p = (Progress*)ctx;
  double s = (double)(clock_ns() - p->start_ns) / 1e9;
  // Progress on standard error, as messages go: a failed write has no one to tell.
  (void)fprintf(stderr, "\rvorlix: %zu directories, %.0f a second\033[K", found, s > 0 ? (double)found / s : 0.0);
  (void)fflush(stderr);
  p->shown = 1;
}

static void clear_progress(Progress* p) {
  if (p->shown) (void)fputs("\r\033[K", stderr);
}

static void say_summary(const WalkCounts* k) {
  char more[512] = "";
  size_t skipped = k->skipped_names + k->skipped_long;
  size_t n = 0;
  if (skipped)
    n += (size_t)snprintf(more + n, sizeof more - n,
                          ", %zu skipped (a name with a backslash, line feed or carriage return,"
                          " or a path over %d bytes)",
                          skipped, INDEX_LINE_MAX);
  if (k->unreadable) n += (size_t)snprintf(more + n, sizeof more - n, ", %zu unreadable", k->unreadable);
  if (k->excluded) n += (size_t)snprintf(more + n, sizeof more - n, ", %zu excluded", k->excluded);
  if (k->ignored) n += (size_t)snprintf(more + n, sizeof more - n, ", %zu left out by git's ignore rules", k->ignored);
  if (k->mounts_skipped)
    snprintf(more + n, sizeof more - n, ", %zu mount point%s not entered", k->mounts_skipped,
             k->mounts_skipped == 1 ? "" : "s");
  say("%zu director%s indexed%s", k->found, k->found == 1 ? "y" : "ies", more);
}

static int load_excludes(ScanArgs* a) {
  std::string path = config_file_path("exclude");
  if (path.empty()) return 1;
  SysError err = {0, NULL};
  if (exclude_load(&a->excludes, path.c_str(), &err)) return 1;
  say_failure(&err, path.c_str(), "; the index is unchanged");
  return 0;
}

static int walk_roots(ScanArgs* a, WalkResult* r) {
  std::vector<const char*> roots;
  for (const std::string& root : a->roots) roots.push_back(root.c_str());
  WalkOptions o = {};
  o.roots = roots.data();
  o.root_count = (int)roots.size();
  o.hidden = a->hidden;
  o.one_file_system = a->one_file_system;
  o.excludes = a->excludes.patterns.data();
  o.exclude_count = a->excludes.patterns.size();
  std::string git_excludes = a->no_ignore ? "" : git_global_excludes(getenv("HOME"), getenv("XDG_CONFIG_HOME"));
  o.git_ignore = !a->no_ignore;
  o.git_excludes = git_excludes.c_str();
  o.stop = &g_stop;
  Progress p = {clock_ns(), 0};
  if (!a->quiet && isatty(2)) {
    o.progress = show_progress;
    o.progress_ctx = &p;
  }
  int ok = walk_run(&o, r);
  clear_progress(&p);
  return ok;
}

// The lines and their text go; the counts stay for the summary.
static void give_back_lines(void* ctx) {
  WalkResult* r = (WalkResult*)ctx;
  r->refs = PagedLines();
  std::vector<LineStore>().swap(r->stores);
}

static int merge_into_index(Context* cx, const ScanRoots* roots, const ExcludeList* excludes,
                            WalkResult* r, const IndexBefore* before) {
  // The walk's lines come sorted and unique: they tell a line found again
  // from one gone, and are what comes in, without a copy.
  ScanMerge m = {roots->lines, roots->lens, roots->count, r->found_lines(), before->lines.data(),
                 before->lines.size(), excludes->patterns.data(), excludes->patterns.size(),
                 dir_proven_gone_below_existing};
  MergeState st = {&m};
  size_t bytes = 0;
  for (const Line& l : r->found_lines()) bytes += l.len + 1;
  IndexChange change = {replaced_by_walk, &st, NULL, 0, r->found_lines(), give_back_lines, r, bytes};
  return change_index(cx, &change, &g_stop);
}

int command_scan(Context* cx, char** args, int count) {
  ScanArgs a;
  int status = STATUS_NOTHING;
  if (!parse_scan_args(&a, args, count, &status) || !context_paths(cx) || !load_excludes(&a)) return status;
  ScanRoots roots;
  root_lines_make(&a, &roots);
  IndexBefore before;
  if (!read_index_before(cx->index.c_str(), &roots, &before)) return status;
  catch_stop_signals();
  WalkResult r;
  int walked = walk_roots(&a, &r);
  int written = 0;
  if (!g_stop && !walked) {
    say("out of memory; the index is unchanged");
  } else if (!g_stop && (written = merge_into_index(cx, &roots, &a.excludes, &r, &before))) {
    if (!a.quiet) say_summary(&r.counts);
    status = STATUS_CHANGED;
  }
  // Once the new index is renamed into place the scan has succeeded,
  // whatever arrives after; before that nothing was written.
  if (g_stop && !written) {
    say("the scan stopped; the index is unchanged");
    end_by_signal(g_stop);
  }
  return status;
}
