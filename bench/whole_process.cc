// Whole-process cost of a lookup, as a user feels it: every command is run
// many times, interleaved run by run so that drift hits all alike, and the
// medians of wall time and the peaks of resident memory are compared.
//   whole_process RUNS  LABEL STDIN CMD ARG... ;  LABEL STDIN CMD ARG... ; ...
// STDIN is a file for standard input ("-" for /dev/null), or ">FILE" to send
// standard output to FILE instead of /dev/null (GNU grep stops at the first
// match when it writes to /dev/null). Each command runs in a session of its
// own, so that nothing measured can open the terminal the benchmark runs
// in. The first command is the floor the others are compared with.
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

struct Command {
  std::string label, input;
  std::vector<std::string> argv;
  std::vector<double> ms;
  long peak_kb = 0;
};

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void run_once(Command* c) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  bool to_file = c->input[0] == '>';
  const char* in = c->input == "-" || to_file ? "/dev/null" : c->input.c_str();
  const char* out = to_file ? c->input.c_str() + 1 : "/dev/null";
  posix_spawn_file_actions_addopen(&fa, 0, in, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& a : c->argv) argv.push_back((char*)a.c_str());
  argv.push_back(NULL);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  double t0 = now_ms();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &fa, &attr, argv.data(), environ) != 0) {
    fprintf(stderr, "cannot run %s\n", argv[0]);
    exit(2);
  }
  int status;
  struct rusage ru;
  wait4(pid, &status, 0, &ru);
  c->ms.push_back(now_ms() - t0);
  c->peak_kb = std::max(c->peak_kb, ru.ru_maxrss);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
}

static double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s RUNS LABEL STDIN CMD ARG... [; LABEL STDIN CMD ...]\n", argv[0]);
    return 2;
  }
  int runs = atoi(argv[1]);
  std::vector<Command> cmds;
  for (int i = 2; i < argc;) {
    Command c;
    c.label = argv[i++];
    c.input = argv[i++];
    while (i < argc && strcmp(argv[i], ";") != 0) c.argv.push_back(argv[i++]);
    i++;
    cmds.push_back(c);
  }
  for (int r = 0; r < runs; r++)
    for (Command& c : cmds) run_once(&c);
  double floor_ms = median(cmds[0].ms);
  printf("%-40s %10s %8s %10s\n", "command", "median", "vs " , "peak RSS");
  for (Command& c : cmds) {
    double m = median(c.ms);
    printf("%-40s %7.3f ms %7.2fx %7ld KB\n", c.label.c_str(), m, m / floor_ms, c.peak_kb);
  }
  return 0;
}
