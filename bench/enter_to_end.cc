// The time from Enter in the chooser to the engine's end, on a pseudo-
// terminal that plays a terminal of each kind and answers the question
// where the cursor stands at once or 1.2 s late (a slow link, a busy
// multiplexer): the close must not wait for an answer.
//   enter_to_end VORLIXCMP INDEX NAME [RUNS]
#include <poll.h>
#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Row {
  const char* term;
  int answer_ms;  // when the terminal answers the query
  std::vector<double> took;
  int asked;  // runs in which the engine asked
};

static pid_t start(const char* prog, const char* index, const char* name, const char* term,
                   int* master) {
  struct winsize ws = {25, 80, 0, 0};
  pid_t pid = forkpty(master, NULL, NULL, &ws);
  if (pid == 0) {
    // Standard streams off the terminal, as a calling script has them; one
    // descriptor keeps the slave open until the program opens /dev/tty.
    int keep = dup(0);
    (void)keep;
    FILE* null = fopen("/dev/null", "r+");
    dup2(fileno(null), 0);
    dup2(fileno(null), 1);
    dup2(fileno(null), 2);
    setenv("TERM", term, 1);
    setenv("LANG", "C.UTF-8", 1);
    execl(prog, prog, index, name, (char*)NULL);
    _exit(127);
  }
  return pid;
}

// One run: Enter once the first frame is complete (quiet for 30 ms), the
// milliseconds until the engine has ended; -1 when it did not.
static double one_run(const char* prog, const char* index, const char* name, Row* row) {
  int master;
  pid_t pid = start(prog, index, name, row->term, &master);
  std::string shown;
  double answer_at = -1, enter_at = -1, last_byte = now_ms(), deadline = now_ms() + 10000;
  int asked = 0;
  while (now_ms() < deadline) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      close(master);
      row->asked += asked;
      return enter_at > 0 ? now_ms() - enter_at : -1;
    }
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 1) > 0) {
      char buf[65536];
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        shown.append(buf, (size_t)n);
        last_byte = now_ms();
      }
    }
    if (!asked && shown.find("\033[6n") != std::string::npos) {
      asked = 1;
      answer_at = now_ms() + row->answer_ms;
    }
    if (answer_at > 0 && now_ms() >= answer_at) {
      if (write(master, "\033[5;10R", 7) != 7) break;
      answer_at = -1;
    }
    if (enter_at < 0 && shown.find("Vorlix v2.31") != std::string::npos && now_ms() - last_byte > 30) {
      if (write(master, "\r", 1) != 1) break;
      enter_at = now_ms();
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, NULL, 0);
  close(master);
  return -1;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s VORLIXCMP INDEX NAME [RUNS]\n", argv[0]);
    return 2;
  }
  int runs = argc > 4 ? atoi(argv[4]) : 21;
  std::vector<Row> rows;
  for (const char* term : {"xterm-256color", "tmux-256color", "screen", "linux", "vt100", "ansi"})
    for (int answer_ms : {0, 1200}) rows.push_back(Row{term, answer_ms, {}, 0});
  // The rows take turns, so that drift hits all alike.
  for (int r = 0; r < runs; r++)
    for (Row& row : rows) row.took.push_back(one_run(argv[1], argv[2], argv[3], &row));
  printf("%-34s %8s %8s %6s   target 100 ms\n", "Enter to the engine's end", "median", "max", "asked");
  int all_met = 1;
  for (Row& row : rows) {
    std::sort(row.took.begin(), row.took.end());
    double med = row.took[row.took.size() / 2], worst = row.took.back();
    int failed = row.took.front() < 0;
    int met = !failed && worst <= 100;
    all_met &= met;
    char what[64];
    snprintf(what, sizeof what, "%s, answer %s", row.term, row.answer_ms ? "after 1.2 s" : "at once");
    printf("%-34s %5.1f ms %5.1f ms %3d/%d   %s\n", what, med, worst, row.asked, runs,
           failed ? "a run did not end" : met ? "met" : "NOT met");
  }
  return all_met ? 0 : 1;
}
