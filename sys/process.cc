#include "sys/process.h"

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

static const char* g_argv0 = NULL;

// Keeps the pointer, not a copy, so the string must outlive later calls of self_path.
void self_path_note(const char* argv0) { g_argv0 = argv0; }

int is_program_file(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

std::string on_path(const char* name) {
  const char* path = getenv("PATH");
  if (!path) return std::string();
  size_t name_len = strlen(name);
  while (*path) {
    const char* colon = strchr(path, ':');
    size_t len = colon ? (size_t)(colon - path) : strlen(path);
    // An empty or relative entry names a folder by where we stand, which a
    // program of ours is never looked for in.
    if (len > 0 && path[0] == '/' && len + 1 + name_len < PATH_MAX) {
      std::string there = std::string(path, len) + "/" + name;
      if (is_program_file(there.c_str())) return there;
    }
    if (!colon) break;
    path = colon + 1;
  }
  return std::string();
}

// `path`, a program, resolved to its real, absolute form; empty when it is none.
static std::string resolved(const char* path) {
  char real[PATH_MAX];
  if (!is_program_file(path) || !realpath(path, real)) return std::string();
  return real;
}

std::string self_path() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0 && (size_t)n < sizeof exe - 1 && exe[0] == '/') return std::string(exe, (size_t)n);
  if (!g_argv0 || !g_argv0[0]) return std::string();
  if (strchr(g_argv0, '/')) return resolved(g_argv0);
  std::string found = on_path(g_argv0);
  return found.empty() ? found : resolved(found.c_str());
}

int usable_cpus(void) {
  cpu_set_t set;
  // The affinity call can fail where the machine has more CPUs than cpu_set_t holds; the count of
  // online CPUs then stands in, and a -1 from sysconf ends as 1.
  long n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? (int)n : 1;
}

int process_spawn(pid_t* pid, const char* path, char* const argv[], char* const envp[], const SpawnFd* fds,
                  int fd_count, int reset_signals, SysError* err) {
  posix_spawn_file_actions_t fa;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&fa);
  posix_spawnattr_init(&attr);
  // The order matters: an entry whose `from` is the `to` of an earlier one gets the descriptor
  // already moved there.
  for (int i = 0; i < fd_count; i++) posix_spawn_file_actions_adddup2(&fa, fds[i].from, fds[i].to);
  if (reset_signals) {
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  // posix_spawn returns its error number instead of setting errno, so `code` is what gets
  // reported.
  int code = posix_spawn(pid, path, &fa, &attr, argv, envp ? envp : environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  return code == 0 || sys_fail(err, code, "cannot run");
}

static void keep_output(ChildOutput* out, const char* chunk, size_t n) {
  // With cap 10, len 8 and n 5, 2 bytes are kept. Once full, nothing more is kept, yet the reading
  // goes on, so the child does not block on a full pipe.
  size_t take = n < out->cap - out->len ? n : out->cap - out->len;
  memcpy(out->buf + out->len, chunk, take);
  out->len += take;
}

// One read of the pipe; *ended once it is at its end (or broken).
static void read_some(int fd, ChildOutput* out) {
  char chunk[1024];
  ssize_t n = read(fd, chunk, sizeof chunk);
  if (n > 0) keep_output(out, chunk, (size_t)n);
  else if (n == 0 || errno != EINTR) out->ended = 1;
}

static void on_child(int) {}

int process_watch(pid_t pid, int fd, int wake_fd, ChildOutput* out, int* wait_status, SysError* err) {
  // SIGCHLD stays blocked but while ppoll sleeps, so a stop or an end that
  // comes between the look at the child and the sleep still wakes it; a
  // handler of our own, since a signal left at its default (ignored) wakes
  // nothing.
  sigset_t chld, old_mask, sleeping;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  sigprocmask(SIG_BLOCK, &chld, &old_mask);
  // Built from the caller's mask, so that other signals the caller blocked stay blocked during the
  // sleep.
  sleeping = old_mask;
  sigdelset(&sleeping, SIGCHLD);
  struct sigaction on = {}, old_action;
  on.sa_handler = on_child;
  sigaction(SIGCHLD, &on, &old_action);
  int ok = 1;
  for (;;) {
    pid_t got = waitpid(pid, wait_status, WNOHANG | WUNTRACED);
    if (got < 0 && errno != EINTR) {
      ok = sys_fail(err, errno, "cannot wait for");
      break;
    }
    // The pipe is drained after an end but not after a stop: a stopped child may still hold its
    // writing end, and the read would block.
    if (got == pid) {
      if (!WIFSTOPPED(*wait_status))
        while (!out->ended) read_some(fd, out);
      break;
    }
    // The pipe comes second so that a count of 1 leaves it out once it has ended; at its end it
    // would be ready at every call and the loop would spin. Its revents then stay 0. poll skips a
    // negative wake_fd.
    struct pollfd p[2] = {{wake_fd, POLLIN, 0}, {fd, POLLIN, 0}};
    int ready = ppoll(p, out->ended ? 1 : 2, NULL, &sleeping);
    if (ready > 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) read_some(fd, out);
    if (ready > 0 && (p[0].revents & POLLIN)) {
      ok = 2;
      break;
    }
  }
  // The old action returns before the old mask, so that a SIGCHLD still pending reaches the
  // caller's handler and not on_child.
  sigaction(SIGCHLD, &old_action, NULL);
  sigprocmask(SIG_SETMASK, &old_mask, NULL);
  return ok;
}

void end_by_signal(int sig) {
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigaction(sig, &dfl, NULL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  // A blocked signal only becomes pending here and strikes at the unblocking below. _exit is
  // reached when the default action does not end the process.
  raise(sig);
  sigprocmask(SIG_UNBLOCK, &set, NULL);
  _exit(128 + sig);
}
