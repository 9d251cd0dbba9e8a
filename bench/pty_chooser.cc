// Runs vorlixcmp on an 80 x 25 pseudo-terminal and reports what the chooser
// costs the terminal: the time to its first complete frame and the bytes it
// writes for single keys, and the time until a key's last byte came. With
// "native" the engine shows vorlix's face (asked for as vorlix asks); with
// "tool" the program is vorlix itself, run as `vorlix NAME` on INDEX, so the
// first frame includes all the lookup does before the list opens.
//   pty_chooser VORLIXCMP INDEX NAME [RUNS [native]]
//   pty_chooser VORLIX INDEX NAME RUNS tool
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

extern char** environ;

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Burst {
  size_t bytes;
  double last_byte_ms;  // when the last byte of the burst arrived
};

// Reads until the terminal has been quiet for `quiet_ms`, answering the
// question where the cursor stands as a terminal does, so that the frame
// does not wait for the answer.
static Burst read_burst(int fd, int quiet_ms) {
  Burst b = {0, now_ms()};
  char buf[65536];
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, quiet_ms) <= 0) return b;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return b;
    b.bytes += (size_t)n;
    b.last_byte_ms = now_ms();
    if (memmem(buf, (size_t)n, "\033[6n", 4)) write(fd, "\033[1;1R", 6);
  }
}

static int g_native, g_tool;

static pid_t start_chooser(const char* prog, const char* index, const char* name, int* master) {
  struct winsize ws = {25, 80, 0, 0};
  pid_t pid = forkpty(master, NULL, NULL, &ws);
  if (pid == 0) {
    // Standard streams off the terminal, as a calling script has them; one
    // descriptor keeps the slave open until the program opens /dev/tty.
    int keep = dup(0);
    (void)keep;
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    if (g_native) {
      char face[64];
      snprintf(face, sizeof face, "native:%ld", (long)getppid());
      setenv("VORLIX_ENGINE_FACE", face, 1);
    }
    if (g_tool) {
      // The index and the files beside it are the bench's alone.
      setenv("VORLIX_INDEX", index, 1);
      unsetenv("XDG_DATA_HOME");
      execl(prog, prog, name, (char*)NULL);
    }
    execl(prog, prog, index, name, (char*)NULL);
    _exit(127);
  }
  return pid;
}

static double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

static double time_cat(const char* index) {
  double t0 = now_ms();
  pid_t pid;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {(char*)"cat", (char*)index, NULL};
  posix_spawnp(&pid, "cat", &fa, NULL, argv, environ);
  waitpid(pid, NULL, 0);
  posix_spawn_file_actions_destroy(&fa);
  return now_ms() - t0;
}

struct KeyCost {
  const char* what;
  const char* bytes;
  int repeat_uncounted;  // presses before the counted one
  size_t target;
  double ms_target;  // vorlix's face: a keystroke's filter and redraw
};

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s VORLIXCMP INDEX NAME [RUNS]\n", argv[0]);
    return 2;
  }
  int runs = argc > 4 ? atoi(argv[4]) : 21;
  g_native = argc > 5 && strcmp(argv[5], "native") == 0;
  g_tool = argc > 5 && strcmp(argv[5], "tool") == 0;
  std::vector<double> first, cat;
  for (int r = 0; r < runs; r++) {
    cat.push_back(time_cat(argv[2]));
    int master;
    double t0 = now_ms();
    pid_t pid = start_chooser(argv[1], argv[2], argv[3], &master);
    Burst frame = read_burst(master, 150);
    first.push_back(frame.last_byte_ms - t0);
    write(master, "\033", 1);
    read_burst(master, 150);
    waitpid(pid, NULL, 0);
    close(master);
  }
  KeyCost keys[] = {
      {"Down that moves the highlight", "\033[B", 0, 300, 0},
      {"Down that scrolls the list", "\033[B", 15, 2560, 0},
      {"PgDn", "\033[6~", 0, 2560, 0},
      {"Right", "\033[C", 0, 0, 0},
      {"a typed 1 (filters every entry)", "1", 0, 0, 1.0},
      {"Backspace (filters every entry)", "\177", 0, 0, 1.0},
      {"Enter (the close)", "\r", 0, 0, 0},
  };
  int master;
  pid_t pid = start_chooser(argv[1], argv[2], argv[3], &master);
  Burst frame = read_burst(master, 150);
  double cat_ms = median(cat), first_ms = median(first);
  printf("%-34s %10s %10s\n", g_tool     ? "vorlix NAME on 80 x 25"
         : g_native ? "chooser on 80 x 25, vorlix's face"
                    : "chooser on 80 x 25",
         "measured", "target");
  printf("%-34s %8.2f ms\n", "cat of the index (median)", cat_ms);
  // The lookup's target depends on the CPUs it is given: the caller prints it.
  if (g_tool)
    printf("%-34s %8.2f ms\n", "start to first frame (median)", first_ms);
  else
    printf("%-34s %8.2f ms %7.2fx   (<= 3x cat: %s)\n", "start to first frame (median)", first_ms,
           first_ms / cat_ms, first_ms <= 3 * cat_ms ? "met" : "NOT met");
  printf("%-34s %8zu B\n", "first frame", frame.bytes);
  for (const KeyCost& k : keys) {
    for (int i = 0; i < k.repeat_uncounted; i++) {
      write(master, k.bytes, strlen(k.bytes));
      read_burst(master, 100);
    }
    double sent = now_ms();
    write(master, k.bytes, strlen(k.bytes));
    Burst b = read_burst(master, 150);
    double ms = b.bytes ? b.last_byte_ms - sent : 0;
    if (k.target)
      printf("%-34s %8zu B %6.2f ms   (<= %zu B: %s)\n", k.what, b.bytes, ms, k.target,
             b.bytes <= k.target ? "met" : "NOT met");
    else if ((g_native || g_tool) && k.ms_target > 0)
      printf("%-34s %8zu B %6.2f ms   (<= %.0f ms: %s)\n", k.what, b.bytes, ms, k.ms_target,
             b.bytes && ms <= k.ms_target ? "met" : "NOT met");
    else
      printf("%-34s %8zu B %6.2f ms\n", k.what, b.bytes, ms);
  }
  waitpid(pid, NULL, 0);
  close(master);
  return 0;
}
