// The peak anonymous memory of a command: the resident set a child's rusage
// gives counts the pages of a mapped index, which are the page cache's, so
// this samples RssAnon in /proc/PID/status every 0.2 ms until the command
// ends. A peak shorter than that can be missed; one worth measuring lasts
// longer than it takes to touch.
//   peak_anon CMD ARG...     prints "PEAK_ANON_KB PEAK_RSS_KB"
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static long rss_anon_kb(pid_t pid) {
  char path[64], buf[4096];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return -1;
  buf[n] = 0;
  const char* at = strstr(buf, "RssAnon:");
  return at ? atol(at + 8) : -1;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s CMD ARG...\n", argv[0]);
    return 2;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid;
  if (posix_spawnp(&pid, argv[1], &fa, &attr, argv + 1, environ) != 0) {
    fprintf(stderr, "cannot run %s\n", argv[1]);
    return 2;
  }
  long peak = 0;
  int status;
  struct rusage ru;
  for (;;) {
    // WNOWAIT keeps the child's /proc entry until the last sample is taken.
    siginfo_t info;
    info.si_pid = 0;
    long kb = rss_anon_kb(pid);
    if (kb > peak) peak = kb;
    if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
    struct timespec ts = {0, 200000};
    nanosleep(&ts, NULL);
  }
  wait4(pid, &status, 0, &ru);
  printf("%ld %ld\n", peak, ru.ru_maxrss);
  return 0;
}
