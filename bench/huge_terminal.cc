// Cost of a lookup that opens no window on a terminal of any size: the
// program runs with a pseudo-terminal of COLSxROWS as its controlling
// terminal; prints the median wall time and the peak resident memory.
//   huge_terminal PROGRAM INDEX NAME RUNS COLSxROWS...
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// One run; returns its wall time and adds its peak memory to *peak_kb.
static double run_once(char** argv, int cols, int rows, long* peak_kb) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) exit(2);
  const char* slave_name = ptsname(master);
  struct winsize ws = {(unsigned short)rows, (unsigned short)cols, 0, 0};
  double t0 = now_ms();
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int slave = open(slave_name, O_RDWR);  // the controlling terminal
    ioctl(slave, TIOCSWINSZ, &ws);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    char* env[] = {(char*)"TERM=xterm-256color", (char*)"LANG=C.UTF-8", NULL};
    execve(argv[0], argv, env);
    _exit(127);
  }
  int status;
  struct rusage ru;
  wait4(pid, &status, 0, &ru);
  double ms = now_ms() - t0;
  close(master);
  *peak_kb = std::max(*peak_kb, ru.ru_maxrss);
  return ms;
}

int main(int argc, char** argv) {
  if (argc < 6) {
    fprintf(stderr, "usage: %s PROGRAM INDEX NAME RUNS COLSxROWS...\n", argv[0]);
    return 2;
  }
  char* child[] = {argv[1], argv[2], argv[3], NULL};
  int runs = atoi(argv[4]);
  printf("%-14s %10s %10s\n", "terminal", "median", "peak RSS");
  for (int i = 5; i < argc; i++) {
    int cols = 0, rows = 0;
    if (sscanf(argv[i], "%dx%d", &cols, &rows) != 2) return 2;
    std::vector<double> ms;
    long peak = 0;
    for (int r = 0; r < runs; r++) ms.push_back(run_once(child, cols, rows, &peak));
    std::sort(ms.begin(), ms.end());
    printf("%-14s %7.3f ms %7ld KB\n", argv[i], ms[ms.size() / 2], peak);
  }
  return 0;
}
