#include "index/visits.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sys/dirs.h"
#include "sys/read_whole.h"
#include "sys/write_all.h"

// A fold holds the file for microseconds before it has moved it aside, so
// a few fresh opens always find the new file.
enum { APPEND_TRIES = 5 };

static const char kAside[] = ".fold.";

// 1 when the path still names the file that fd has open: once a fold has
// moved the file aside, a line written to it would be read by no one.
static int still_named(int fd, const char* path) {
  struct stat held, named;
  if (fstat(fd, &held) != 0 || stat(path, &named) != 0) return 0;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Opens the visits file for appending under a shared lock, which a fold's
// exclusive lock waits for. Never waits itself; -1 when no file would do.
static int open_for_append(const char* path) {
  for (int tries = 0; tries < APPEND_TRIES; tries++) {
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_SH | LOCK_NB) == 0 && still_named(fd, path)) return fd;
    close(fd);
  }
  return -1;
}

// Appends bytes that are whole lines in one write, so that lines of hooks
// running at once never interleave.
static int append_bytes(const char* path, const char* data, size_t len) {
  int fd = open_for_append(path);
  if (fd < 0) return 0;
  int ok = write_all(fd, data, len);
  return close(fd) == 0 && ok;
}

// Appends `len` bytes and a line feed, in one write.
static int append_line(const char* path, const char* text, size_t len) {
  char small[2048];
  char* buf = len < sizeof small ? small : (char*)malloc(len + 1);
  if (!buf) return 0;
  memcpy(buf, text, len);
  buf[len] = '\n';
  int ok = append_bytes(path, buf, len + 1);
  if (buf != small) free(buf);
  return ok;
}

int visits_append(const char* visits_path, const char* line, size_t len) {
  if (append_line(visits_path, line, len)) return 1;
  // The first visits may come before anything made the index's directory.
  char dir[4096];
  if (errno != ENOENT || strlen(visits_path) >= sizeof dir) return 0;
  path_dir(visits_path, dir);
  return make_dirs(dir) && append_line(visits_path, line, len);
}

// Puts taken lines back. A last line without its LF (a file edited by
// hand) gets one, so that the next hook's line is not glued onto it.
static int give_back(const char* path, const char* data, size_t len) {
  if (len == 0) return 1;
  if (data[len - 1] == '\n') return append_bytes(path, data, len);
  const char* last = (const char*)memrchr(data, '\n', len);
  size_t head = last ? (size_t)(last - data) + 1 : 0;
  if (head && !append_bytes(path, data, head)) return 0;
  return append_line(path, data + head, len - head);
}

static int lock_exclusive(int fd, int no_wait) {
  int r;
  do r = flock(fd, LOCK_EX | (no_wait ? LOCK_NB : 0));
  while (r != 0 && errno == EINTR);
  return r == 0;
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
  int fd = open(aside, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char* data;
  size_t len;
  if (lock_exclusive(fd, 1) && read_whole(fd, read, 0, &data, &len)) {
    if (give_back(visits_path, data, len)) unlink(aside);
    free(data);
  }
  close(fd);
}

// Looks beside the visits file for asides of folds that are not running.
static void recover_stale(const char* visits_path) {
  char dir[4096];
  const char* slash = strrchr(visits_path, '/');
  size_t dir_len = slash ? (size_t)(slash - visits_path) + 1 : 0;
  if (dir_len >= sizeof dir) return;
  memcpy(dir, visits_path, dir_len);
  dir[dir_len] = '\0';
  const char* base = visits_path + dir_len;
  DIR* d = opendir(dir_len ? dir : ".");
  if (!d) return;
  long me = (long)getpid();
  struct dirent* ent;
  while ((ent = readdir(d)) != NULL) {
    long pid = aside_owner(ent->d_name, base);
    if (pid == 0) continue;
    // Our own aside, left by an undo that failed, is ours to recover.
    if (pid != me && !(kill((pid_t)pid, 0) != 0 && errno == ESRCH)) continue;
    char aside[4096 + 256];
    snprintf(aside, sizeof aside, "%s%s", dir, ent->d_name);
    recover_aside(visits_path, aside);
  }
  closedir(d);
}

static int take_empty(VisitsTaken* t) {
  t->data = (char*)malloc(1);
  t->len = 0;
  t->fd = -1;
  return t->data != NULL;
}

int visits_take(const char* visits_path, VisitsTaken* t) {
  t->data = NULL;
  t->len = 0;
  t->fd = -1;
  int w = snprintf(t->aside, sizeof t->aside, "%s%s%ld", visits_path, kAside, (long)getpid());
  if (w < 0 || (size_t)w >= sizeof t->aside) return 0;
  recover_stale(visits_path);
  // Our own aside still there means a fold of ours holds it: moving the
  // file onto it would throw its visits away.
  if (access(t->aside, F_OK) == 0) return (errno = EBUSY, 0);
  // Hooks that open the path from now on make a new file.
  if (rename(visits_path, t->aside) != 0) return errno == ENOENT ? take_empty(t) : 0;
  int fd = open(t->aside, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  // Waits only for hooks that had the file open before the rename and are
  // mid-write; the lock is kept until the fold is done or undone.
  struct stat st;
  if (!lock_exclusive(fd, 0) || fstat(fd, &st) != 0 ||
      !read_whole(fd, read, (size_t)st.st_size, &t->data, &t->len)) {
    close(fd);
    return 0;
  }
  t->fd = fd;
  return 1;
}

void visits_fold_done(VisitsTaken* t) {
  if (t->fd >= 0) {
    unlink(t->aside);
    close(t->fd);
  }
  t->fd = -1;
  free(t->data);
  t->data = NULL;
  t->len = 0;
}

void visits_fold_undo(const char* visits_path, VisitsTaken* t) {
  if (t->fd >= 0) {
    // Left in place when they cannot go back: the next take recovers them.
    if (give_back(visits_path, t->data, t->len)) unlink(t->aside);
    close(t->fd);
  }
  t->fd = -1;
  free(t->data);
  t->data = NULL;
  t->len = 0;
}
