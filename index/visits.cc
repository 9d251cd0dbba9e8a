#include "index/visits.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "sys/dirs.h"
#include "sys/file_io.h"
#include "sys/lock_file.h"
#include "sys/open_file.h"
#include "sys/path_walk.h"

// A fold holds the file for microseconds before it has moved it aside, so
// a few fresh opens always find the new file.
enum { APPEND_TRIES = 5 };

static const char kAside[] = ".fold.";

ssize_t (*g_visits_write)(int fd, const void* buf, size_t n) = write;

// Opens the visits file for appending under a shared lock, which a fold's
// exclusive lock waits for. Never waits itself; -1 when no file would do.
static int open_for_append(const char* path, SysError* err) {
  for (int tries = 0; tries < APPEND_TRIES; tries++) {
    int fd = open_file(path, FILE_APPEND, NULL, err);
    if (fd < 0) return -1;
    // Once a fold has moved the file aside, a line written to it would be
    // read by no one.
    if (lock_take(fd, 1, kLockAtOnce, err) && still_named(fd, path, 1)) return fd;
    close(fd);
  }
  return sys_fail(err, EAGAIN, "cannot write"), -1;
}

// Appends bytes that are whole lines in one write, so that lines of hooks
// running at once never interleave.
static int append_bytes(const char* path, const char* data, size_t len, SysError* err) {
  int fd = open_for_append(path, err);
  if (fd < 0) return 0;
  int ok = append_whole_with(g_visits_write, fd, data, len, err);
  if (close(fd) != 0 && ok) ok = sys_fail(err, errno, "cannot write");
  return ok;
}

// Appends `len` bytes and a line feed, in one write.
static int append_line(const char* path, const char* text, size_t len, SysError* err) {
  char small[2048];
  char* buf = len < sizeof small ? small : (char*)malloc(len + 1);
  if (!buf) return sys_fail(err, ENOMEM, "cannot write");
  memcpy(buf, text, len);
  buf[len] = '\n';
  int ok = append_bytes(path, buf, len + 1, err);
  if (buf != small) free(buf);
  return ok;
}

int visits_append(const char* visits_path, const char* line, size_t len, SysError* err) {
  SysError first = {0, NULL};
  if (append_line(visits_path, line, len, &first)) return 1;
  // The first visits may come before anything made the index's directory.
  char dir[SYS_PATH_MAX];
  if (first.code != ENOENT || strlen(visits_path) >= sizeof dir) return sys_fail(err, first.code, first.step);
  path_dir(visits_path, dir);
  return make_dirs(dir, err) && append_line(visits_path, line, len, err);
}

// The length of the whole lines: a last line without its LF is the part
// of a line a full disk or a crash cut short, no visit.
static size_t whole_lines(const char* data, size_t len) {
  const char* last = len ? (const char*)memrchr(data, '\n', len) : NULL;
  return last ? (size_t)(last - data) + 1 : 0;
}

// Puts taken lines back (whole lines, each with its LF).
static int give_back(const char* path, const char* data, size_t len) {
  return len == 0 || append_bytes(path, data, len, NULL);
}

// The pid a fold wrote into its aside name, or 0 when `name` is no aside
// of the visits file called `base`.
static long aside_owner(const char* name, const char* base) {
  size_t n = strlen(base);
  if (strncmp(name, base, n) != 0 || strncmp(name + n, kAside, sizeof kAside - 1) != 0) return 0;
  const char* digits = name + n + sizeof kAside - 1;
  char* end;
  long pid = strtol(digits, &end, 10);
  return end != digits && *end == '\0' && pid > 0 ? pid : 0;
}

// Gives back the visits of an aside file whose fold ended without finishing
// (its process died, or it could not put them back): its lines go to the
// visits file again, then it goes. A live fold holds its lock, so it is left.
static void recover_aside(const char* visits_path, const char* aside) {
  struct stat st;
  int fd = open_file(aside, FILE_READ_HERE, &st, NULL);
  if (fd < 0) return;
  // Only a fold of this user's leaves an aside of this user's: another's
  // lines (root's aside is no one else's either) must never reach the index.
  if (st.st_uid != geteuid()) {
    close(fd);
    return;
  }
  Bytes taken = {NULL, 0, 0};
  if (lock_take(fd, 0, kLockAtOnce, NULL) && read_whole(fd, read, 0, &taken, NULL) &&
      give_back(visits_path, taken.data, whole_lines(taken.data, taken.len)))
    remove_here(aside, NULL);
  bytes_free(&taken);
  close(fd);
}

// Looks beside the visits file for asides of folds that are not running.
static void recover_stale(const char* visits_path) {
  char dir[SYS_PATH_MAX];
  const char* slash = strrchr(visits_path, '/');
  size_t dir_len = slash ? (size_t)(slash - visits_path) + 1 : 0;
  if (dir_len >= sizeof dir) return;
  memcpy(dir, visits_path, dir_len);
  dir[dir_len] = '\0';
  const char* base = visits_path + dir_len;
  // Listed through the directory the walk reaches, as every file of ours is.
  PathParent at;
  if (!reach_parent(visits_path, MakeDirs::kNo, &at, NULL)) return;
  int listing = open_listing(at.dir);
  DIR* d = listing >= 0 ? fdopendir(listing) : NULL;
  if (!d) {
    if (listing >= 0) close(listing);
    return;
  }
  long me = (long)getpid();
  struct dirent* ent;
  while ((ent = readdir(d)) != NULL) {
    long pid = aside_owner(ent->d_name, base);
    if (pid == 0) continue;
    // Our own aside, left by an undo that failed, is ours to recover.
    if (pid != me && !(kill((pid_t)pid, 0) != 0 && errno == ESRCH)) continue;
    char aside[SYS_PATH_MAX + 256];
    snprintf(aside, sizeof aside, "%s%s", dir, ent->d_name);
    recover_aside(visits_path, aside);
  }
  closedir(d);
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
    each(std::string_view(p + at, n - at), when);
    p = nl ? nl + 1 : end;
  }
}

int visits_index_lines(const char* data, size_t len, Bytes* out, SysError* err) {
  *out = Bytes{NULL, 0, 0};
  if (!bytes_reserve(out, len + 1, err)) return 0;
  visits_each(data, len, 0, [out](std::string_view line, long long) {
    memcpy(out->data + out->len, line.data(), line.size());
    out->len += line.size();
    out->data[out->len++] = '\n';
  });
  out->data[out->len] = '\0';
  return 1;
}

static void taken_clear(VisitsTaken* t) {
  t->data = NULL;
  t->len = 0;
  t->fd = -1;
  t->raw = NULL;
  t->raw_len = 0;
  t->taken_at = (long long)time(NULL);
}

static int take_empty(VisitsTaken* t, SysError* err) {
  t->data = (char*)malloc(1);
  t->len = 0;
  t->fd = -1;
  return t->data != NULL || sys_fail(err, ENOMEM, "cannot read");
}

int visits_take(const char* visits_path, VisitsTaken* t, SysError* err) {
  taken_clear(t);
  int w = snprintf(t->aside, sizeof t->aside, "%s%s%ld", visits_path, kAside, (long)getpid());
  if (w < 0 || (size_t)w >= sizeof t->aside) return sys_fail(err, ENAMETOOLONG, "cannot read");
  recover_stale(visits_path);
  // Our own aside still there means a fold of ours holds it: moving the
  // file onto it would throw its visits away.
  if (access(t->aside, F_OK) == 0) return sys_fail(err, EBUSY, "cannot read");
  // A file not ours is not even moved: putting it back later could drop
  // what a hook has begun meanwhile.
  SysError probe_err = {0, NULL};
  int probe = open_file(visits_path, FILE_READ_HERE, NULL, &probe_err);
  if (probe < 0 && probe_err.code == ENOENT) return take_empty(t, err);
  if (probe < 0) return sys_fail(err, probe_err.code, probe_err.step);
  close(probe);
  // Hooks that open the path from now on make a new file.
  SysError moving = {0, NULL};
  if (!rename_here(visits_path, t->aside, &moving))
    return moving.code == ENOENT ? take_empty(t, err) : sys_fail(err, moving.code, "cannot read");
  struct stat st;
  int fd = open_file(t->aside, FILE_READ_HERE, &st, err);
  if (fd < 0) {
    // Not ours to take (a symlink, a FIFO, another user's): left as it was.
    (void)rename_here(t->aside, visits_path, NULL);
    return 0;
  }
  // Waits only for hooks that had the file open before the rename and are
  // mid-write; the lock is kept until the fold is done or undone.
  Bytes taken = {NULL, 0, 0};
  if (!lock_take(fd, 0, kLockWait, err) || !read_whole(fd, read, (size_t)st.st_size, &taken, err)) {
    bytes_free(&taken);
    close(fd);
    return 0;
  }
  Bytes lines;
  if (!visits_index_lines(taken.data, whole_lines(taken.data, taken.len), &lines, err)) {
    // Left aside, as a failed read leaves them: the next take recovers them.
    bytes_free(&taken);
    close(fd);
    return 0;
  }
  t->raw = taken.data;
  t->raw_len = whole_lines(taken.data, taken.len);
  t->data = lines.data;
  t->len = lines.len;
  t->fd = fd;
  return 1;
}

static void taken_free(VisitsTaken* t) {
  t->fd = -1;
  free(t->data);
  free(t->raw);
  t->data = t->raw = NULL;
  t->len = t->raw_len = 0;
}

void visits_fold_done(VisitsTaken* t) {
  if (t->fd >= 0) {
    remove_here(t->aside, NULL);
    close(t->fd);
  }
  taken_free(t);
}

void visits_fold_undo(const char* visits_path, VisitsTaken* t) {
  if (t->fd >= 0) {
    // Left in place when they cannot go back: the next take recovers them.
    if (give_back(visits_path, t->raw, t->raw_len)) remove_here(t->aside, NULL);
    close(t->fd);
  }
  taken_free(t);
}
