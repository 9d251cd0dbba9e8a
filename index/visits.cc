#include "index/visits.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "sys/dir_stream.h"
#include "sys/dirs.h"
#include "sys/file_io.h"
#include "sys/lock_file.h"
#include "sys/open_file.h"
#include "sys/path.h"
#include "sys/path_walk.h"
#include "sys/seams.h"

// A fold holds the file for microseconds before it has moved it aside, so
// a few fresh opens always find the new file.
enum { APPEND_TRIES = 5 };

static const char kAside[] = ".fold.";

// Opens the visits file for appending under a shared lock, which a fold's
// exclusive lock waits for. Never waits itself; none when no file would do.
static UniqueFd open_for_append(const char* path, SysError* err) {
  for (int tries = 0; tries < APPEND_TRIES; tries++) {
    UniqueFd fd = open_file(path, FILE_APPEND, NULL, err);
    if (!fd.valid()) return fd;
    // Once a fold has moved the file aside, a line written to it would be
    // read by no one.
    if (lock_take(fd.get(), 1, kLockAtOnce, err) && still_named(fd.get(), path, 1)) return fd;
  }
  sys_fail(err, EAGAIN, "cannot write");
  return UniqueFd();
}

// Appends bytes that are whole lines in one write, so that lines of hooks
// running at once never interleave.
static int append_bytes(const char* path, const char* data, size_t len, SysError* err) {
  UniqueFd fd = open_for_append(path, err);
  if (!fd.valid()) return 0;
  int ok = append_whole_with(g_seams.visits_write, fd.get(), data, len, err);
  if (fd.close() != 0 && ok) ok = sys_fail(err, errno, "cannot write");
  return ok;
}

// Appends `len` bytes and a line feed, in one write.
static int append_line(const char* path, const char* text, size_t len, SysError* err) {
  std::string line(text, len);
  line += '\n';
  return append_bytes(path, line.data(), line.size(), err);
}

int visits_append(const char* visits_path, const char* line, size_t len, SysError* err) {
  SysError first = {0, NULL};
  if (append_line(visits_path, line, len, &first)) return 1;
  // The first visits may come before anything made the index's directory.
  if (first.code != ENOENT || strlen(visits_path) >= SYS_PATH_MAX) return sys_fail(err, first.code, first.step);
  return make_dirs(path_dir(visits_path).c_str(), err) && append_line(visits_path, line, len, err);
}

// The length of the whole lines: a last line without its LF is the part
// of a line a full disk or a crash cut short, no visit.
static size_t whole_lines(const char* data, size_t len) {
  const char* last = len ? (const char*)memrchr(data, '\n', len) : NULL;
  return last ? (size_t)(last - data) + 1 : 0;
}

// Whether `name` is an aside of the visits file called `base`: the
// marker, then the pid of the fold that made it, and a number of that fold
// (older folds wrote the pid alone).
static bool is_aside_of(const char* name, const char* base) {
  size_t n = strlen(base);
  if (strncmp(name, base, n) != 0 || strncmp(name + n, kAside, sizeof kAside - 1) != 0) return false;
  const char* p = name + n + sizeof kAside - 1;
  int parts = 0;
  while (*p) {
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') p++;
    if (++parts > 2 || (*p == '.' && !p[1])) return false;
    if (*p == '.') p++;
  }
  return parts > 0;
}

// Reads an aside locked on `fd`: its whole lines.
static bool read_aside(TakenAside* a, size_t size_hint, SysError* err) {
  Bytes taken;
  bool ok = read_whole(a->fd.get(), read, size_hint, &taken, err);
  if (ok) a->raw.assign(taken.data(), whole_lines(taken.data(), taken.size()));
  return ok;
}

// Takes an aside a fold left (it died, or the index could not be written):
// its lines are owed to the index and, unless the store says it counted
// them, to the store. A fold still running holds its lock: it is left.
static void take_left(const std::string& dir, const char* name, VisitsTaken* t) {
  TakenAside a;
  a.name = name;
  a.path = dir + name;
  struct stat st;
  a.fd = open_file(a.path.c_str(), FILE_READ_HERE, &st, NULL);
  // Only a fold of this user's leaves an aside of this user's: another's
  // lines (root's aside is no one else's either) must never reach the index.
  if (!a.fd.valid() || st.st_uid != geteuid()) return;
  if (!lock_take(a.fd.get(), 0, kLockAtOnce, NULL)) {
    t->busy.push_back(a.name);
    return;
  }
  if (read_aside(&a, (size_t)st.st_size, NULL)) t->asides.push_back(std::move(a));
}

// Looks beside the visits file for asides of folds that did not finish.
static void take_left_asides(const char* visits_path, VisitsTaken* t) {
  const char* base = path_name(visits_path).data();
  std::string dir(visits_path, (size_t)(base - visits_path));
  // Listed through the directory the walk reaches, as every file of ours is.
  PathParent at;
  if (!reach_parent(visits_path, MakeDirs::kNo, &at, NULL)) return;
  DirStream d = dir_stream_of(open_listing(at.dir));
  if (!d) return;
  struct dirent* ent;
  while ((ent = readdir(d.get())) != NULL)
    if (is_aside_of(ent->d_name, base)) take_left(dir, ent->d_name, t);
}

size_t seconds_parse(const char* s, size_t n, long long* t) {
  size_t i = 0;
  long long v = 0;
  // 18 digits cannot overflow; no time has more.
  while (i < n && i < 18 && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
  *t = v;
  return i;
}

size_t visit_line_split(const char* text, size_t len, long long untimed, long long* when) {
  long long t = 0;
  size_t i = seconds_parse(text, len, &t);
  // An index line begins with a backslash, so a line that begins with a
  // digit and a blank is of the timed form.
  if (i > 0 && i + 1 < len && text[i] == ' ' && text[i + 1] == '\\') {
    *when = t;
    return i + 1;
  }
  *when = untimed;
  return 0;
}

void visits_each(const char* data, size_t len, long long untimed,
                 const std::function<void(std::string_view, long long)>& each) {
  const char* end = data + len;
  for (const char* p = data; p < end;) {
    const char* nl = (const char*)memchr(p, '\n', (size_t)(end - p));
    size_t n = (size_t)((nl ? nl : end) - p);
    long long when;
    size_t at = visit_line_split(p, n, untimed, &when);
    // What is neither form is the wreck of a line, no visit: made into an
    // index line it would name a directory no one has.
    if (at < n && p[at] == '\\') each(std::string_view(p + at, n - at), when);
    p = nl ? nl + 1 : end;
  }
}

int visits_index_lines(const char* data, size_t len, Bytes* out, SysError* err) {
  *out = Bytes();
  // Room for every line and the NUL: what follows never grows the buffer.
  if (!out->try_reserve(len + 1)) return sys_fail(err, ENOMEM, "out of memory");
  visits_each(data, len, 0, [out](std::string_view line, long long) {
    out->append(line.data(), line.size());
    out->push_back('\n');
  });
  out->data()[out->size()] = '\0';
  return 1;
}

// The aside this fold moves the visits file to: a name no fold had
// before, as the use store records the names it counted.
static bool new_aside_name(const char* visits_path, std::string* path) {
  static unsigned long folds;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  char number[80];
  snprintf(number, sizeof number, "%ld.%lld%09ld%lu", (long)getpid(), (long long)now.tv_sec, now.tv_nsec,
           folds++);
  *path = std::string(visits_path) + kAside + number;
  return path->size() < SYS_PATH_MAX;
}

// Moves the visits file aside and reads it; 1 with nothing added when
// there is none.
static int take_current(const char* visits_path, VisitsTaken* t, SysError* err) {
  // A file not ours is not even moved: putting it back later could drop
  // what a hook has begun meanwhile.
  SysError probe_err = {0, NULL};
  bool ours = open_file(visits_path, FILE_READ_HERE, NULL, &probe_err).valid();
  if (!ours && probe_err.code == ENOENT) return 1;
  if (!ours) return sys_fail(err, probe_err.code, probe_err.step);
  // Only a file that is there needs an aside's name, which may not fit.
  TakenAside a;
  if (!new_aside_name(visits_path, &a.path)) return sys_fail(err, ENAMETOOLONG, "cannot read");
  a.name = a.path.substr(a.path.rfind('/') + 1);
  // Hooks that open the path from now on make a new file.
  SysError moving = {0, NULL};
  if (!rename_here(visits_path, a.path.c_str(), &moving))
    return moving.code == ENOENT ? 1 : sys_fail(err, moving.code, "cannot read");
  struct stat st;
  a.fd = open_file(a.path.c_str(), FILE_READ_HERE, &st, err);
  if (!a.fd.valid()) {
    // Not ours to take (a symlink, a FIFO, another user's): left as it was.
    (void)rename_here(a.path.c_str(), visits_path, NULL);
    return 0;
  }
  // Waits only for hooks that had the file open before the rename and are
  // mid-write. A failed read leaves it aside, for the next fold.
  if (!lock_take(a.fd.get(), 0, kLockWait, err) || !read_aside(&a, (size_t)st.st_size, err)) return 0;
  t->asides.push_back(std::move(a));
  return 1;
}

int visits_take(const char* visits_path, VisitsTaken* t, SysError* err) {
  *t = VisitsTaken{};
  t->taken_at = (long long)time(NULL);
  take_left_asides(visits_path, t);
  if (!take_current(visits_path, t, err)) {
    // Every aside stays for a fold that can read them all.
    *t = VisitsTaken{};
    return 0;
  }
  for (const TakenAside& a : t->asides)
    visits_each(a.raw.data(), a.raw.size(), 0, [t](std::string_view line, long long) {
      t->lines.append(line);
      t->lines += '\n';
    });
  return 1;
}

void visits_fold_done(VisitsTaken* t) {
  for (const TakenAside& a : t->asides) remove_here(a.path.c_str(), NULL);
  *t = VisitsTaken{};
}

void visits_fold_undo(VisitsTaken* t) { *t = VisitsTaken{}; }
