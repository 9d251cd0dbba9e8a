#include "sys/detached.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sys/dir_stream.h"
#include "sys/out_of_memory.h"
namespace {

// The lowest level of the best-effort I/O class. Not the idle class: a
// disk kept busy by others never serves that one, and the rebuild holds
// the index's lock, so a writer of the user's would wait behind it.
enum { IOPRIO_WHO_PROCESS = 1, IOPRIO_CLASS_BE = 2, IOPRIO_LOWEST = 7, IOPRIO_CLASS_SHIFT = 13 };

// Every descriptor but the standard ones and the two kept (-1: none).
void close_others(int keep, int also) {
  DirStream d = dir_stream_of(UniqueFd(open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
  if (!d) {
    long most = sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (most > 0 ? most : 1024); fd++)
      if (fd != keep && fd != also) close(fd);
    return;
  }
  int own = dirfd(d.get());
  // Gathered first: closing while the folder is read would skip some.
  int fds[1024], n = 0;
  bool more = false;
  while (struct dirent* e = readdir(d.get())) {
    int fd = atoi(e->d_name);
    if (e->d_name[0] < '0' || e->d_name[0] > '9' || fd < 3 || fd == keep || fd == also || fd == own) continue;
    if (n < 1024) fds[n++] = fd;
    else more = true;
  }
  d.reset();
  for (int i = 0; i < n; i++) close(fds[i]);
  if (more) close_others(keep, also);
}

// In a session of its own already.
void become_detached(const FileLock* keep) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, NULL);
  signal(SIGHUP, SIG_IGN);
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  setpriority(PRIO_PROCESS, 0, 19);
  syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, 0, (IOPRIO_CLASS_BE << IOPRIO_CLASS_SHIFT) | IOPRIO_LOWEST);
  UniqueFd null(open("/dev/null", O_RDWR | O_CLOEXEC));
  if (null.valid()) {
    for (int fd = 0; fd < 3; fd++) dup2(null.get(), fd);
    // Where a standard stream was closed, /dev/null took its number and stays as it.
    if (null.get() <= 2) (void)null.release();
  }
  close_others(keep ? keep->descriptor() : -1, keep ? keep->dir_fd() : -1);
  // The parent's files in flight are its own, their directories closed here.
  out_of_memory_files_keep_in(keep ? keep->dir_fd() : -1);
}

}  // namespace

bool start_detached(void (*job)(void* ctx), void* ctx, const FileLock* keep) {
  fflush(NULL);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // The first child only starts the second and ends, so that the second
    // is nobody's child of ours to wait for. It ends only once the second
    // has a session of its own: until then a hang-up or Ctrl+C sent to the
    // caller's group, once the caller has gone, would reach the second too.
    signal(SIGHUP, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    int settled[2];
    if (pipe2(settled, O_CLOEXEC) != 0) _exit(1);
    UniqueFd settled_read(settled[0]), settled_write(settled[1]);
    pid_t worker = fork();
    if (worker != 0) {
      settled_write.reset();
      char c;
      while (read(settled_read.get(), &c, 1) < 0 && errno == EINTR) {
      }
      _exit(worker < 0 ? 1 : 0);
    }
    settled_read.reset();
    setsid();
    settled_write.reset();
    become_detached(keep);
    job(ctx);
    _exit(0);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    // Not ours to wait for (SIGCHLD ignored): taken as started, so that
    // what the job was given (a lock) is left to it.
    if (errno != EINTR) return true;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
