#include "tool/engine.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "sys/file_io.h"
#include "sys/path.h"
#include "sys/process.h"
#include "tool/context.h"
#include "tool/say.h"

// The engine hands back one of the lines it was given, and a line is a path.
enum { RESULT_MAX = SYS_PATH_MAX };

static const int kWaitingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

static int beside_self(char* out, size_t cap) {
  std::string self = self_path();
  size_t slash = self.rfind('/');
  if (slash == std::string::npos) return 0;
  return path_copy_out(self.substr(0, slash + 1) + "vorlixcmp", out, cap) && is_program_file(out);
}

int engine_locate(char* out, size_t cap) {
  return beside_self(out, cap) || path_copy_out(on_path("vorlixcmp"), out, cap);
}

static void block_waiting_signals(sigset_t* old) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kWaitingSignals) sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, old);
}

// The first of the waiting signals that arrived while the engine ran, or 0.
static int pending_waiting_signal(void) {
  sigset_t pending;
  sigpending(&pending);
  for (int s : kWaitingSignals)
    if (sigismember(&pending, s)) return s;
  return 0;
}

// Our environment with the engine's face asked for (app/engine_face.h):
// vorlix's, naming our pid, so that only this engine takes it, and without
// colour for a user who set NO_COLOR. `face` holds the variable's text.
static std::vector<char*> engine_environment(char* face, size_t cap, int always_list) {
  static const char kName[] = "VORLIX_ENGINE_FACE=";
  const char* no_color = getenv("NO_COLOR");
  snprintf(face, cap, "%s%s%s:%ld", kName, no_color && *no_color ? "native-mono" : "native",
           always_list ? "-list" : "", (long)getpid());
  std::vector<char*> env;
  for (char** e = environ; *e; e++)
    if (strncmp(*e, kName, sizeof kName - 1) != 0) env.push_back(*e);
  env.push_back(face);
  env.push_back(NULL);
  return env;
}

static int spawn_engine(pid_t* pid, const char* engine, int lines_fd, int result_fd, const char* name,
                        int exact, int always_list, SysError* err) {
  // The list on fd 3, the engine's messages on the user's standard error,
  // its result on a pipe of ours.
  const SpawnFd fds[] = {{lines_fd, 3}, {2, 1}, {result_fd, 2}};
  char* argv[] = {(char*)"vorlixcmp", (char*)"/dev/fd/3", (char*)name, (char*)"/E", NULL};
  if (!exact) argv[3] = NULL;
  char face[64];
  std::vector<char*> env = engine_environment(face, sizeof face, always_list);
  return process_spawn(pid, engine, argv, env.data(), fds, 3, 1, err);
}

static void write_lines(int fd, const Line* lines, size_t count) {
  char buf[65536];
  size_t used = 0;
  for (size_t i = 0; i < count; i++) {
    if (used + lines[i].len + 1 > sizeof buf) {
      if (!write_all(fd, buf, used, NULL)) return;  // the engine stopped reading
      used = 0;
    }
    memcpy(buf + used, lines[i].text, lines[i].len);
    used += lines[i].len;
    buf[used++] = '\n';
  }
  if (used) write_all(fd, buf, used, NULL);
}

// Whether this process is a job of its own that a shell can stop and go on
// with: its group is neither its parent's (a shell's $(...) runs us in the
// shell's own group, so stopping it would stop the shell) nor the session
// leader's.
static int own_job(void) {
  pid_t group = getpgrp();
  return group != getpgid(getppid()) && group != getsid(0);
}

// The engine was stopped (SIGTSTP, SIGSTOP) while it held the terminal.
// Where the shell can take our job back with fg, the job stops too, so the
// shell gets the terminal; fish reads our answer in the same job and would
// wait for it, and a $(...) has no job to stop, so there the engine goes on
// at once. Either way it takes the terminal again and repaints. The job is
// stopped as Ctrl+Z stops it, by SIGTSTP: the others in it give the
// terminal back first, and the kernel stops no group that nobody could
// continue.
static void engine_stopped(const Context* cx, pid_t pid) {
  int fish = cx->from_glue && cx->shell && strcmp(cx->shell, "fish") == 0;
  if (!fish && own_job()) kill(0, SIGTSTP);
  kill(pid, SIGCONT);
}

// A waiting signal came while the engine ran. One the terminal sent
// (Ctrl+C) reached the engine too; one a process sent to us alone (kill
// -TERM of vorlix) is passed on, so that the engine ends and gives the
// terminal back. Either way it is ours to act on once the engine is done.
static void signal_came(int sig_fd, pid_t pid, int* caught) {
  struct signalfd_siginfo si;
  while (read(sig_fd, &si, sizeof si) == (ssize_t)sizeof si) {
    if (si.ssi_code <= 0 && (pid_t)si.ssi_pid != pid) kill(pid, (int)si.ssi_signo);
    if (!*caught) *caught = (int)si.ssi_signo;
  }
}

// The line the engine handed back, byte for byte, or -1 for none of them.
static long line_picked(const Line* lines, size_t count, const char* result, size_t len) {
  for (size_t i = 0; i < count; i++)
    if (lines[i].len == len && memcmp(lines[i].text, result, len) == 0) return (long)i;
  return -1;
}

static EngineRun judge(int ws, const Line* lines, size_t count, const char* result, size_t len) {
  EngineRun run = {ENGINE_FAILED, 0, 0};
  if (WIFSIGNALED(ws)) {
    int sig = WTERMSIG(ws);
    if (sig == SIGINT || sig == SIGQUIT || sig == SIGTERM || sig == SIGHUP) {
      run.outcome = ENGINE_INTERRUPTED;
      run.signal = sig;
    } else {
      say("the chooser (vorlixcmp) ended by signal %d; nothing was changed", sig);
    }
    return run;
  }
  // Status 0 is the engine's word for an index it could not open: the list.
  if (WIFEXITED(ws) && WEXITSTATUS(ws) == 0) {
    say("the chooser (vorlixcmp) could not open the list it was given as /dev/fd/3;"
        " nothing was changed");
    return run;
  }
  if (!WIFEXITED(ws) || WEXITSTATUS(ws) != 1) {
    say("the chooser (vorlixcmp) failed (status %d); nothing was changed",
        WIFEXITED(ws) ? WEXITSTATUS(ws) : -1);
    return run;
  }
  if (len == 0) {
    run.outcome = ENGINE_NOTHING;
    return run;
  }
  long i = line_picked(lines, count, result, len);
  if (i < 0) {
    say("the chooser (vorlixcmp) gave back something it was not offered; nothing was changed");
    return run;
  }
  run.outcome = ENGINE_PICKED;
  run.picked = (size_t)i;
  return run;
}

static void restore_signals(EngineSession* s, int keep_blocked) {
  sigaction(SIGPIPE, &s->old_pipe, NULL);
  if (!keep_blocked) sigprocmask(SIG_SETMASK, &s->old_mask, NULL);
}

static void close_fd(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

int engine_start(EngineSession* s, const Context* cx, const char* engine, const char* name, int exact) {
  s->engine = engine;
  // The engine reads the list as a file named /dev/fd/3, which only /proc provides.
  if (access("/dev/fd/0", F_OK) != 0) {
    s->no_dev_fd = 1;
    return 0;
  }
  int list_pipe[2], result_pipe[2];
  if (pipe2(list_pipe, O_CLOEXEC) != 0) {
    s->start_error = errno;
    return 0;
  }
  if (pipe2(result_pipe, O_CLOEXEC) != 0) {
    s->start_error = errno;
    close(list_pipe[0]), close(list_pipe[1]);
    return 0;
  }
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &s->old_pipe);
  block_waiting_signals(&s->old_mask);
  s->begun = 1;
  SysError err = {0, NULL};
  s->started = spawn_engine(&s->pid, engine, list_pipe[0], result_pipe[1], name, exact, cx->always_list, &err);
  if (!s->started) s->start_error = err.code;
  close(list_pipe[0]);
  close(result_pipe[1]);
  s->list_fd = list_pipe[1];
  s->result_fd = result_pipe[0];
  if (!s->started) close_fd(&s->list_fd);
  return s->started;
}

void engine_send(EngineSession* s, const Line* lines, size_t count) {
  // The engine runs before the list is written, so a list larger than the
  // pipe holds flows through.
  if (s->list_fd >= 0 && count) write_lines(s->list_fd, lines, count);
}

// Waits for the engine, reading its answer and the waiting signals as
// they come; 0 when it cannot be waited for.
static int wait_engine(EngineSession* s, const Context* cx, ChildOutput* out, int* ws, int* caught,
                       SysError* err) {
  // The waiting signals stay blocked and are read here as they come.
  sigset_t waiting;
  sigemptyset(&waiting);
  for (int sig : kWaitingSignals) sigaddset(&waiting, sig);
  int sig_fd = signalfd(-1, &waiting, SFD_CLOEXEC | SFD_NONBLOCK);
  int waited;
  while ((waited = process_watch(s->pid, s->result_fd, sig_fd, out, ws, err))) {
    if (waited == 2) {
      signal_came(sig_fd, s->pid, caught);
      continue;
    }
    if (!WIFSTOPPED(*ws)) break;
    engine_stopped(cx, s->pid);
  }
  if (sig_fd >= 0) close(sig_fd);
  return waited;
}

EngineRun engine_finish(EngineSession* s, const Context* cx, const Line* lines, size_t count, const char* name,
                        int exact) {
  EngineRun run = {ENGINE_FAILED, 0, 0};
  if (s->no_dev_fd) {
    say("%zu directories match, but the list cannot open: there is no /dev/fd to hand them"
        " over on (is /proc mounted?); 'vorlix /list %s%s' prints them",
        count, name, exact ? " /e" : "");
    return run;
  }
  if (!s->begun) return run;
  close_fd(&s->list_fd);
  int caught = 0;
  if (s->started) {
    char result[RESULT_MAX];
    ChildOutput out = {result, sizeof result, 0, 0};
    int ws = 0;
    SysError err = {0, NULL};
    if (wait_engine(s, cx, &out, &ws, &caught, &err))
      run = judge(ws, lines, count, result, out.len);
    else
      say("cannot wait for the chooser (vorlixcmp): %s; nothing was changed", strerror(err.code));
    s->started = 0;
  } else {
    say("cannot run the chooser %s: %s", s->engine, strerror(s->start_error));
  }
  close_fd(&s->result_fd);
  int sig = caught ? caught : pending_waiting_signal();
  if (sig && run.outcome != ENGINE_INTERRUPTED) {
    run.outcome = ENGINE_INTERRUPTED;
    run.signal = sig;
  }
  restore_signals(s, sig != 0);
  s->begun = 0;
  return run;
}

void engine_abandon(EngineSession* s) {
  if (!s->begun) return;
  // Still waiting for the end of its list, the engine has not looked at
  // the terminal: ending it leaves nothing to put back.
  if (s->started) {
    kill(s->pid, SIGKILL);
    close_fd(&s->list_fd);
    int ws;
    while (waitpid(s->pid, &ws, 0) < 0 && errno == EINTR) {
    }
    s->started = 0;
  }
  close_fd(&s->list_fd);
  close_fd(&s->result_fd);
  restore_signals(s, 0);
  s->begun = 0;
}

EngineSession::~EngineSession() { engine_abandon(this); }

EngineRun engine_choose(const Context* cx, const char* engine, const Line* lines, size_t count, const char* name,
                        int exact) {
  EngineSession s;
  engine_start(&s, cx, engine, name, exact);
  engine_send(&s, lines, count);
  return engine_finish(&s, cx, lines, count, name, exact);
}
