/*
 * Builds small directory trees in a scratch directory, walks them with walk_run and compares the
 * lines and counts that come back with lists worked out by hand or with a plainer walk of the same
 * tree. A case makes a Tree, fills a WalkOptions through options_for, changes the fields it is
 * about and passes both to run, which turns index lines back into sorted paths relative to the
 * tree. Cases that need an event in mid-walk hang a callback on before_open, where a directory can
 * be replaced, a stop flag set or time spent. Descriptor limits, capabilities and the mount
 * namespace belong to the process or thread, so the cases that alter limits or capabilities put
 * them back.
 */
#include "walk/walk.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index/line_rules.h"
#include "tests/scratch_dir.h"

namespace {

typedef std::vector<std::string> Paths;

// A scratch tree to walk, by its real path; removed with everything in it.
struct Tree {
  // Must stay declared before root, which is initialised from its path.
  ScratchDir scratch{"walk"};
  std::string root = scratch.path;
  Tree() { EXPECT_NE("", root); }
  // An empty path gives the root without a trailing slash, the form run compares against.
  std::string at(const std::string& rel) const {
    return rel.empty() ? root : root + "/" + rel;
  }
  // Makes every directory of a relative path ("a/b/c").
  void dirs(const std::string& rel) {
    // Makes a directory at each slash and at the end: "a/b/c" makes a, then a/b, then a/b/c. The
    // result of mkdir is ignored, so calls may overlap on directories that exist already.
    for (size_t i = 0; i <= rel.size(); i++)
      if (i == rel.size() || rel[i] == '/') mkdir(at(rel.substr(0, i)).c_str(), 0755);
  }
  void file(const std::string& rel) {
    int fd = open(at(rel).c_str(), O_WRONLY | O_CREAT, 0644);
    EXPECT_GE(fd, 0);
    close(fd);
  }
  // The target is stored as given: a relative one counts from the link's own directory, and it
  // need not exist.
  void link(const std::string& target, const std::string& rel) {
    EXPECT_EQ(0, symlink(target.c_str(), at(rel).c_str()));
  }
};

struct Walked {
  int ok;
  int stopped;
  Paths paths;  // sorted; relative to the tree ("" for its root), else absolute
  WalkCounts counts;
};

// The options every case starts from: no mount table, so that the
// machine's own mounts play no part.
WalkOptions options_for(const std::vector<std::string>* roots, std::vector<const char*>* argv) {
  // The options point into argv, and argv into the strings of roots, so both vectors must outlive
  // the walk and stay unchanged until it ends.
  argv->clear();
  for (const std::string& r : *roots) argv->push_back(r.c_str());
  // Zeroed, so callbacks are NULL, nothing is excluded and there is one thread per core unless a
  // case says otherwise.
  WalkOptions o = {};
  o.roots = argv->data();
  o.root_count = (int)argv->size();
  o.mountinfo = "/nonexistent-vorlix/mountinfo";
  return o;
}

// Also checks on each walk that the lines are in index order and that the found count agrees with
// them, even after a stop or a line taken back.
Walked run(const Tree& tree, WalkOptions o) {
  WalkResult r;
  Walked out;
  out.ok = walk_run(&o, &r);
  out.stopped = r.stopped;
  out.counts = r.counts;
  size_t lines = 0;
  EXPECT_TRUE(std::is_sorted(r.found_lines().begin(), r.found_lines().end(), line_less)) << "the lines come in index order";
  for (const Line& l : r.found_lines()) {
    // One byte longer than the line and filled with zeros; the copy through c_str() below drops
    // that padding, so that paths compare equal to plain strings.
    std::string path(l.len + 1, '\0');
    index_path_for_line(path.data(), l.text, l.len);
    std::string p = path.c_str();
    if (p == tree.root) {
      p = "";
    } else if (p.compare(0, tree.root.size() + 1, tree.root + "/") == 0) {
      // The prefix was compared with its slash, so a neighbour whose name merely starts like the
      // root's keeps its absolute path.
      p = p.substr(tree.root.size() + 1);
    }
    out.paths.push_back(p);
    lines++;
  }
  EXPECT_EQ(lines, r.counts.found) << "found counts the lines written";
  // Expected lists are in plain string order, which need not be index order.
  std::sort(out.paths.begin(), out.paths.end());
  return out;
}

Walked walk_tree(const Tree& tree, int hidden = 0, int threads = 0) {
  std::vector<std::string> roots = {tree.root};
  std::vector<const char*> argv;
  WalkOptions o = options_for(&roots, &argv);
  o.hidden = hidden;
  o.threads = threads;
  return run(tree, o);
}

// The count takes in "." and ".." and the descriptor opendir itself uses. It is meant for
// comparing two calls, where these cancel out.
int open_descriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (d && readdir(d)) n++;
  if (d) closedir(d);
  return n;
}

TEST(Walk, ListsDirectoriesOnlyAndSkipsNamesNoLineCanCarry) {
  Tree t;
  t.dirs("a/b");
  t.dirs(".hidden/x");
  t.dirs("bad\\name/below");
  t.dirs("bad\nlf/below");
  t.dirs("bad\rcr");
  t.dirs("with space/and\ttab");
  t.file("a/file");
  t.link("a", "link-to-a");
  t.link("/nonexistent", "dangling");
  struct Case {
    int hidden;
    Paths expected;
  } cases[] = {
      {0, {"", "a", "a/b", "with space", "with space/and\ttab"}},
      {1, {"", ".hidden", ".hidden/x", "a", "a/b", "with space", "with space/and\ttab"}},
  };
  for (const Case& c : cases) {
    Walked w = walk_tree(t, c.hidden);
    EXPECT_EQ(1, w.ok);
    EXPECT_EQ(c.expected, w.paths) << "hidden " << c.hidden;
    // One each for the backslash, the LF and the CR. What lies below them is not reached, so it
    // adds nothing, and none starts with a dot, so the hidden option does not change the count.
    EXPECT_EQ(3u, w.counts.skipped_names);
    EXPECT_EQ(0u, w.counts.skipped_long + w.counts.unreadable + w.counts.excluded + w.counts.mounts_skipped);
  }
}

// The dot test is applied to entries met while reading a directory, not to the root itself:
// .config is walked, .deeper inside it is left out.
TEST(Walk, AHiddenRootIsWalked) {
  Tree t;
  t.dirs(".config/app");
  t.dirs(".config/.deeper");
  std::vector<std::string> roots = {t.at(".config")};
  std::vector<const char*> argv;
  Walked w = run(t, options_for(&roots, &argv));
  EXPECT_EQ(Paths({".config", ".config/app"}), w.paths);
}

// When the walk from the outer root meets a/b it leaves it to the root of that name. A directory
// walked twice would show up as a repeated path.
TEST(Walk, RootsNestedOrRepeatedAreWalkedOnce) {
  Tree t;
  t.dirs("a/b/c");
  t.dirs("d");
  std::vector<std::string> roots = {t.at("a/b"), t.root, t.at("a/b"), t.at("d")};
  std::vector<const char*> argv;
  Walked w = run(t, options_for(&roots, &argv));
  EXPECT_EQ(Paths({"", "a", "a/b", "a/b/c", "d"}), w.paths);
}

TEST(Walk, MissingRootGivesNoLine) {
  Tree t;
  std::vector<std::string> roots = {t.at("gone"), t.root};
  std::vector<const char*> argv;
  Walked w = run(t, options_for(&roots, &argv));
  // Opening a directory that does not exist takes its line back and is no failure of the walk.
  EXPECT_EQ(1, w.ok);
  EXPECT_EQ(Paths({""}), w.paths);
}

// Makes below the tree a chain of directories whose deepest line is exactly
// `line_len` bytes long; returns its relative path.
std::string chain_to_length(Tree* t, size_t line_len) {
  std::string rel;
  size_t len = t->root.size();
  while (len + 1 + 200 < line_len) {
    std::string part(200, 'd');
    // Varies the first letter with the depth reached: 'a' at first, then 's', as 200 % 26 is 18.
    part[0] = (char)('a' + rel.size() % 26);
    rel += (rel.empty() ? "" : "/") + part;
    len += 201;
  }
  // Parts of 200 bytes stay below the usual 255-byte limit on a name, and this last part fills
  // what is left. With a root of 20 bytes and line_len 500, two parts bring len to 422, and 77 z's
  // and a separator make 500. The root must be shorter than line_len.
  rel += (rel.empty() ? "" : "/") + std::string(line_len - len - 1, 'z');
  t->dirs(rel);
  return rel;
}

TEST(Walk, LinesUpToTheLimitAreKeptLongerOnesSkippedWithAllBelow) {
  Tree t;
  std::string longest = chain_to_length(&t, INDEX_LINE_MAX);
  std::string parent = longest.substr(0, longest.rfind('/'));
  // A sibling one byte longer, with more below it.
  std::string over = longest + "z";
  t.dirs(over + "/more/still");
  Walked w = walk_tree(t);
  EXPECT_TRUE(std::find(w.paths.begin(), w.paths.end(), longest) != w.paths.end());
  EXPECT_TRUE(std::find(w.paths.begin(), w.paths.end(), over) == w.paths.end());
  // Counted once: the walk turns back at the long name and does not meet the directories below it.
  EXPECT_EQ(1u, w.counts.skipped_long);
  for (const std::string& p : w.paths) EXPECT_LE(t.root.size() + 1 + p.size(), (size_t)INDEX_LINE_MAX);
}

TEST(Walk, RootsNoLineCanCarryAreCountedNotWalked) {
  Tree t;
  t.dirs("bad\\root/below");
  std::string too_long = chain_to_length(&t, INDEX_LINE_MAX + 1);
  std::vector<std::string> roots = {t.at("bad\\root"), t.at(too_long), t.root};
  std::vector<const char*> argv;
  WalkOptions o = options_for(&roots, &argv);
  o.hidden = 1;
  Walked w = run(t, o);
  EXPECT_EQ(1, w.ok);
  // Each once as a root and once met in the walk of the tree.
  EXPECT_EQ(2u, w.counts.skipped_names);
  EXPECT_EQ(2u, w.counts.skipped_long);
  for (const std::string& p : w.paths) EXPECT_EQ(std::string::npos, p.find('\\')) << p;
}

// The entry's type already tells a link from a directory, and where the type is unknown the stat
// does not follow links.
TEST(Walk, SymlinksAreNotFollowedSoLoopsEnd) {
  Tree t;
  t.dirs("a/b");
  t.link("..", "a/b/up");
  t.link(".", "a/self");
  t.link(t.root, "a/b/back-to-root");
  t.link("/", "a/slash");
  Walked w = walk_tree(t, 1);
  EXPECT_EQ(1, w.ok);
  EXPECT_EQ(Paths({"", "a", "a/b"}), w.paths);
}

TEST(Walk, ExclusionsByNameAndPathLeaveOutAllBelow) {
  Tree t;
  t.dirs("src/node_modules/pkg");
  t.dirs("lib/node_modules");
  t.dirs("keep/a/tmp/x");
  t.dirs("keep/b/tmp");
  t.dirs("keep/b/c/tmp");
  t.dirs("keep/tmpx");
  t.dirs("build");
  std::vector<std::string> patterns = {"node_*", t.root + "/keep/*/tmp", "build"};
  std::vector<std::string> roots = {t.root};
  std::vector<const char*> argv;
  WalkOptions o = options_for(&roots, &argv);
  o.excludes = patterns.data();
  o.exclude_count = patterns.size();
  Walked w = run(t, o);
  EXPECT_EQ(Paths({"", "keep", "keep/a", "keep/b", "keep/b/c", "keep/b/c/tmp", "keep/tmpx", "lib", "src"}),
            w.paths);
  // The five are build, the two node_modules, keep/a/tmp and keep/b/tmp. The star in the path
  // pattern does not cross a slash, so keep/b/c/tmp stays, and keep/tmpx is not a whole match.
  EXPECT_EQ(5u, w.counts.excluded);
}

// Exclusions are tested on the children found in a directory, and a root is not reached that way.
TEST(Walk, ARootIsWalkedEvenWhenAPatternWouldExcludeIt) {
  Tree t;
  t.dirs("build/out");
  std::vector<std::string> roots = {t.at("build")};
  std::vector<const char*> argv;
  WalkOptions o = options_for(&roots, &argv);
  const std::string patterns[] = {"build"};
  o.excludes = patterns;
  o.exclude_count = 1;
  EXPECT_EQ(Paths({"build", "build/out"}), run(t, o).paths);
}

// Takes the permission overrides away from this thread (and the threads it
// starts) so that a root user meets mode 000 as anyone else does.
struct WithoutOverrides {
  // Version 3 of the header goes with two data structs, hence the arrays of two. Pid 0 means the
  // calling thread.
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved[2] = {};
  int changed = 0;
  WithoutOverrides() {
    if (syscall(SYS_capget, &header, saved) != 0) return;
    __user_cap_data_struct less[2] = {saved[0], saved[1]};
    // Both bits lie in the first 32-bit word. Just the effective set is cleared: the permitted set
    // keeps them, which is what lets the destructor raise them again.
    less[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    changed = syscall(SYS_capset, &header, less) == 0;
  }
  ~WithoutOverrides() {
    if (changed) syscall(SYS_capset, &header, saved);
  }
};

TEST(Walk, UnreadableDirectoryIsListedAndCountedItsContentsNot) {
  Tree t;
  t.dirs("open/x");
  t.dirs("locked/inside");
  ASSERT_EQ(0, chmod(t.at("locked").c_str(), 0));
  // Must come before the walk, since new threads inherit the capabilities of the one that starts
  // them. Being declared after the tree, it is destroyed first, so the overrides are back when the
  // tree is removed.
  WithoutOverrides plain_permissions;
  // access() would ask with root's full rights: try an open as the walk does.
  int probe = open(t.at("locked").c_str(), O_RDONLY | O_DIRECTORY);
  if (probe >= 0) close(probe);
  if (probe >= 0) GTEST_SKIP() << "mode 000 is readable here";
  for (int threads : {1, 4}) {
    Walked w = walk_tree(t, 0, threads);
    // Its line was written when its parent was read, and a refused open leaves that line in place,
    // whereas a missing directory has it taken back.
    EXPECT_EQ(Paths({"", "locked", "open", "open/x"}), w.paths);
    EXPECT_EQ(1u, w.counts.unreadable);
  }
}

// What the seam does just before one directory is opened.
struct Change {
  std::string when;  // the directory about to be opened, relative
  const Tree* tree;
  int kind;  // 0: remove it, 1: put a symlink in its place, 2: a file
  int done;
};

void change_tree(void* ctx, const char* line, size_t len) {
  Change* c = (Change*)ctx;
  std::string path(len + 1, '\0');
  index_path_for_line(path.data(), line, len);
  // Only the thread that opens this one directory ever gets past here.
  if (path.c_str() != c->tree->at(c->when) || c->done) return;
  c->done = 1;
  std::string p = path.data();
  // rmdir refuses a directory that is not empty, so the child has to go first.
  rmdir((p + "/inner").c_str());
  EXPECT_EQ(0, rmdir(p.c_str()));
  if (c->kind == 1) {
    // The link leads to the tree's own root: if the open followed it, the whole tree would be
    // listed again below a/going.
    EXPECT_EQ(0, symlink(c->tree->root.c_str(), p.c_str()));
  } else if (c->kind == 2) {
    close(open(p.c_str(), O_WRONLY | O_CREAT, 0644));
  }
}

TEST(Walk, ADirectoryGoneOrReplacedBeforeItIsOpenedIsLeftOut) {
  for (int kind : {0, 1, 2}) {
    Tree t;
    t.dirs("a/going/inner");
    t.dirs("a/staying");
    Change change = {"a/going", &t, kind, 0};
    std::vector<std::string> roots = {t.root};
    std::vector<const char*> argv;
    WalkOptions o = options_for(&roots, &argv);
    o.before_open = change_tree;
    o.before_open_ctx = &change;
    Walked w = run(t, o);
    EXPECT_EQ(1, change.done);
    EXPECT_EQ(1, w.ok);
    EXPECT_EQ(Paths({"", "a", "a/staying"}), w.paths) << "kind " << kind;
    // A missing, linked or non-directory name is told apart from a refused open by errno: the line
    // is taken back and nothing is counted as unreadable.
    EXPECT_EQ(0u, w.counts.unreadable);
  }
}

// A tree wide and deep enough that every thread gets work.
void make_wide_tree(Tree* t) {
  for (int a = 0; a < 12; a++)
    for (int b = 0; b < 12; b++)
      for (int c = 0; c < 6; c++)
        t->dirs("a" + std::to_string(a) + "/b" + std::to_string(b) + "/c" + std::to_string(c));
}

TEST(Walk, OneThreadAndManyGiveTheSameLines) {
  Tree t;
  make_wide_tree(&t);
  int fds = open_descriptors();
  Walked one = walk_tree(t, 0, 1);
  // The root, 12 at the first level, 12 * 12 = 144 at the second and 144 * 6 = 864 at the third:
  // 1021 in all.
  EXPECT_EQ(1u + 12 + 144 + 864, one.paths.size());
  for (int threads : {2, 8, 32}) {
    Walked many = walk_tree(t, 0, threads);
    EXPECT_EQ(one.paths, many.paths) << threads << " threads";
  }
  EXPECT_EQ(fds, open_descriptors()) << "no descriptor left open";
}

TEST(Walk, FewDescriptorsAllowedStillWalkEverything) {
  Tree t;
  make_wide_tree(&t);
  Walked normal = walk_tree(t, 0, 4);
  struct rlimit saved;
  ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &saved));
  struct rlimit few = saved;
  // Too few to keep any parent open for its children: they go by path.
  few.rlim_cur = 40;
  ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &few));
  Walked tight = walk_tree(t, 0, 4);
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(normal.paths, tight.paths);
  EXPECT_EQ(0u, tight.counts.unreadable);
}

// Threads with descriptor tables of their own hand work over by path; where
// a table of one's own is refused they share one. Either way, with
// descriptors to spare or almost none, every line is found: a chain far
// deeper than the descriptor limit, and lines up to the length limit.
TEST(Walk, SharedOrOwnTablesAndFewDescriptorsGiveTheSameLines) {
  Tree t;
  make_wide_tree(&t);
  std::string chain = "deep";
  // With "deep" itself this makes 301 nested directories, far more than the 24 or 40 descriptors
  // of the tight cases, so a walk that held one open per level would fail.
  for (int i = 0; i < 300; i++) chain += "/d";
  t.dirs(chain);
  std::string longest = chain_to_length(&t, INDEX_LINE_MAX);
  t.dirs(longest + "z/more");
  Walked expected = walk_tree(t, 0, 1);
  // The other walks are measured against this one, so it is first shown to hold the longest line
  // and to have skipped the one that is too long.
  ASSERT_EQ(1u, expected.counts.skipped_long);
  ASSERT_TRUE(std::find(expected.paths.begin(), expected.paths.end(), longest) != expected.paths.end());
  struct Case {
    int shared_table, threads;
    rlim_t descriptors;  // 0: as the test runs
  } cases[] = {{0, 4, 0}, {1, 4, 0}, {0, 16, 40}, {1, 16, 40}, {0, 2, 24}, {1, 1, 24}};
  int fds = open_descriptors();
  for (const Case& c : cases) {
    struct rlimit saved;
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &saved));
    struct rlimit few = saved;
    if (c.descriptors) few.rlim_cur = c.descriptors;
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &few));
    std::vector<std::string> roots = {t.root};
    std::vector<const char*> argv;
    WalkOptions o = options_for(&roots, &argv);
    o.threads = c.threads;
    o.shared_table = c.shared_table;
    Walked w = run(t, o);
    // Put back before the checks, because open_descriptors needs a free descriptor for its own
    // opendir.
    setrlimit(RLIMIT_NOFILE, &saved);
    std::string what = "shared " + std::to_string(c.shared_table) + ", " + std::to_string(c.threads) +
                       " threads, limit " + std::to_string(c.descriptors);
    EXPECT_EQ(1, w.ok) << what;
    EXPECT_EQ(expected.paths, w.paths) << what;
    EXPECT_EQ(0u, w.counts.unreadable) << what;
    EXPECT_EQ(1u, w.counts.skipped_long) << what;
    EXPECT_EQ(fds, open_descriptors()) << what;
  }
}

struct StopLater {
  volatile sig_atomic_t stop;
  // Atomic because several walking threads may call stop_after_ten at once.
  std::atomic<int> seen;
};

// Plays the signal handler: sets the flag once ten directories are opened.
void stop_after_ten(void* ctx, const char*, size_t) {
  StopLater* s = (StopLater*)ctx;
  // fetch_add returns the old value, so exactly one call sees 10.
  if (s->seen.fetch_add(1) + 1 == 10) s->stop = 1;
}

TEST(Walk, StopEndsTheWalkEarlyAndClosesEverything) {
  Tree t;
  make_wide_tree(&t);
  int fds = open_descriptors();
  for (int threads : {1, 8}) {
    StopLater later;
    later.stop = 0;
    later.seen = 0;
    std::vector<std::string> roots = {t.root};
    std::vector<const char*> argv;
    WalkOptions o = options_for(&roots, &argv);
    o.threads = threads;
    o.stop = &later.stop;
    o.before_open = stop_after_ten;
    o.before_open_ctx = &later;
    // With one thread the newest directory is read first: the root gives 12 lines, the first a 12,
    // its b 6, the six c's below that none, the next b 6, and the tenth open sets the flag. With
    // the root's own line that makes 37.
    Walked w = run(t, o);
    EXPECT_EQ(0, w.ok);
    EXPECT_EQ(1, w.stopped);
    // Ten directories read give their children's lines, and not many more.
    EXPECT_LT(w.paths.size(), threads == 1 ? 100u : 500u);
    EXPECT_EQ(fds, open_descriptors()) << threads << " threads";
  }
}

struct Reports {
  std::vector<size_t> found;
};

// Needs no lock of its own: the walk calls it from one thread at a time.
void note_progress(void* ctx, size_t found) {
  ((Reports*)ctx)->found.push_back(found);
}

void slow_open(void*, const char*, size_t) {
  struct timespec ms = {0, 1000000};
  nanosleep(&ms, NULL);
}

// The monotonic clock, so that a change of the system time cannot distort the measured span.
double now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

TEST(Walk, ProgressComesAtMostTenTimesASecondAndOnlyGrows) {
  Tree t;
  for (int a = 0; a < 20; a++)
    for (int b = 0; b < 20; b++) t.dirs("a" + std::to_string(a) + "/b" + std::to_string(b));
  Reports reports;
  std::vector<std::string> roots = {t.root};
  std::vector<const char*> argv;
  WalkOptions o = options_for(&roots, &argv);
  // Two threads at a millisecond a directory take well over 100 ms.
  o.threads = 2;
  o.progress = note_progress;
  o.progress_ctx = &reports;
  o.before_open = slow_open;
  double start = now_ms();
  Walked w = run(t, o);
  double elapsed = now_ms() - start;
  // 1 + 20 + 400 directories. The 420 below the root each wait at least a millisecond, shared by
  // two threads, so the walk lasts at least about 210 ms.
  EXPECT_EQ(421u, w.paths.size());
  // Reports are at least 100 ms apart, the first possibly at the very start: in 250 ms they can
  // come at 0, 100 and 200, which is 250 / 100 + 1 = 3.
  EXPECT_LE(reports.found.size(), (size_t)(elapsed / 100) + 1);
  EXPECT_GE(reports.found.size(), 1u) << "a walk of " << elapsed << " ms reports";
  // Equal neighbours pass. The count falls when a line is taken back, and nothing is removed
  // during this walk.
  EXPECT_TRUE(std::is_sorted(reports.found.begin(), reports.found.end()));
}

TEST(Walk, SkippedMountPointsAreNeitherListedNorEnteredUnlessRoots) {
  Tree t;
  t.dirs("proc/1");
  t.dirs("net/share");
  t.dirs("fuse/x");
  t.dirs("my drive/x");
  t.dirs("disk/data");
  t.dirs("deep/er/cg/x");
  // The table lies inside the tree it describes, which does no harm as a plain file gives no line.
  std::string table_path = t.at("mountinfo");
  FILE* f = fopen(table_path.c_str(), "w");
  ASSERT_NE(nullptr, f);
  // The table writes a space in a mount point as the octal escape \040, so "my drive" has to be
  // recognised through it.
  const char* lines[][2] = {{"proc", "proc"},         {"net", "nfs4"},  {"fuse", "fuse.sshfs"},
                            {"my\\040drive", "fuse"}, {"disk", "ext4"}, {"deep/er/cg", "cgroup2"}};
  int id = 50;
  // The id serves as mount id and as minor device number, which makes each entry distinct; the
  // comma keeps its increment within the loop's single statement.
  for (auto& l : lines)
    fprintf(f, "%d 1 0:%d / %s/%s rw - %s src rw\n", id, id, t.root.c_str(), l[0], l[1]), id++;
  fclose(f);
  std::vector<std::string> roots = {t.root, t.at("net")};
  std::vector<const char*> argv;
  WalkOptions o = options_for(&roots, &argv);
  o.mountinfo = table_path.c_str();
  Walked w = run(t, o);
  EXPECT_EQ(Paths({"", "deep", "deep/er", "disk", "disk/data", "net", "net/share"}), w.paths);
  // These are proc, fuse, "my drive" and deep/er/cg. The disk is an ordinary file system and is
  // entered. The network mount is a root of its own, so it is walked and not counted as skipped.
  EXPECT_EQ(4u, w.counts.mounts_skipped);
}

// Mounts a small file system below the tree, in a mount namespace of this
// process's own so that nothing outside it sees the mount.
int mount_private_tmpfs(const std::string& dir) {
  if (unshare(CLONE_NEWNS) != 0) return 0;
  // A new namespace keeps the propagation of the old one, so without this a shared mount would
  // pass the tmpfs on to the outside. Threads started later share the namespace, so the walk sees
  // the mount.
  if (mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) != 0) return 0;
  return mount("vorlix-test", dir.c_str(), "tmpfs", 0, "size=1m") == 0;
}

TEST(Walk, OneFileSystemStaysOnTheRootsDevice) {
  Tree t;
  t.dirs("local/x");
  t.dirs("other");
  if (!mount_private_tmpfs(t.at("other"))) GTEST_SKIP() << "cannot mount here: " << strerror(errno);
  // Made after mounting, so that it lies on the tmpfs and not in the directory underneath.
  mkdir(t.at("other/inside").c_str(), 0755);
  std::vector<std::string> roots = {t.root};
  std::vector<const char*> argv;
  WalkOptions o = options_for(&roots, &argv);
  Walked all = run(t, o);
  EXPECT_EQ(Paths({"", "local", "local/x", "other", "other/inside"}), all.paths);
  o.one_file_system = 1;
  // No mount table is read here, so the boundary is found by comparing device numbers once the
  // directory is open; its line is then taken back and the mount counted.
  Walked one = run(t, o);
  EXPECT_EQ(Paths({"", "local", "local/x"}), one.paths);
  EXPECT_EQ(1u, one.counts.mounts_skipped);
  // Has to happen before the tree is removed, as a directory that is a mount point cannot be
  // deleted.
  umount2(t.at("other").c_str(), MNT_DETACH);
}

}  // namespace
