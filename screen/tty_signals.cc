#include "screen/tty_signals.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

// Every signal whose default action ends the process and that comes from
// outside: a hang-up, a key of the terminal, kill, timers, limits.
static const int kEnding[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                              SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPWR,  SIGIO};
static const int kCrash[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGSYS, SIGTRAP};
enum {
  ENDING_COUNT = sizeof kEnding / sizeof kEnding[0],
  CRASH_COUNT = sizeof kCrash / sizeof kCrash[0]
};

static struct sigaction g_old_ending[ENDING_COUNT];
static struct sigaction g_old_crash[CRASH_COUNT];
static struct sigaction g_old_winch, g_old_stop, g_old_cont;
static int g_installed_ending[ENDING_COUNT];
static int g_installed_crash[CRASH_COUNT];
static int g_installed_stop, g_installed_cont;
static sigset_t g_old_mask;
static TtyRestore g_restore = {-1, NULL, 0, NULL};
static volatile sig_atomic_t g_ending = 0;
static volatile sig_atomic_t g_resized = 0;
static volatile sig_atomic_t g_stop = 0;
static volatile sig_atomic_t g_continued = 0;
static int g_taken = 0;

static void on_ending(int sig) {
  if (!g_ending) g_ending = sig;
}

static void on_resize(int) { g_resized = 1; }
static void on_stop(int) { g_stop = 1; }
static void on_cont(int) { g_continued = 1; }

// Async-signal-safe calls only: the reset and the modes, then the signal
// goes on to whatever would have handled it.
static void on_crash(int sig) {
  if (g_restore.fd >= 0) {
    ssize_t ignored = write(g_restore.fd, g_restore.reset, g_restore.reset_len);
    (void)ignored;
    if (g_restore.modes) tcsetattr(g_restore.fd, TCSANOW, g_restore.modes);
  }
  for (int i = 0; i < CRASH_COUNT; i++)
    if (kCrash[i] == sig) sigaction(sig, &g_old_crash[i], NULL);
  raise(sig);
}

// Installs `handler` for `sig` unless the caller ignores it; 1 when installed.
static int install(int sig, void (*handler)(int), struct sigaction* old) {
  sigaction(sig, NULL, old);
  if (old->sa_handler == SIG_IGN) return 0;
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sigfillset(&sa.sa_mask);
  sa.sa_handler = handler;
  sigaction(sig, &sa, NULL);
  return 1;
}

static void job_control_set(sigset_t* set) {
  sigemptyset(set);
  sigaddset(set, SIGTSTP);
  sigaddset(set, SIGCONT);
}

void tty_signals_take(const TtyRestore* restore) {
  g_restore = *restore;
  g_ending = g_resized = g_stop = g_continued = 0;
  sigset_t block;
  job_control_set(&block);
  for (int sig : kEnding) sigaddset(&block, sig);
  sigaddset(&block, SIGWINCH);
  sigprocmask(SIG_BLOCK, &block, &g_old_mask);
  for (int i = 0; i < ENDING_COUNT; i++)
    g_installed_ending[i] = install(kEnding[i], on_ending, &g_old_ending[i]);
  for (int i = 0; i < CRASH_COUNT; i++)
    g_installed_crash[i] = install(kCrash[i], on_crash, &g_old_crash[i]);
  install(SIGWINCH, on_resize, &g_old_winch);
  g_installed_stop = install(SIGTSTP, on_stop, &g_old_stop);
  g_installed_cont = install(SIGCONT, on_cont, &g_old_cont);
  g_taken = 1;
}

void tty_signals_set_reset(const char* reset, size_t len) {
  // The handler may run between the two stores: it then writes nothing.
  g_restore.reset_len = 0;
  g_restore.reset = reset;
  g_restore.reset_len = len;
}

int tty_signals_poll(struct pollfd* p, int timeout_ms) {
  struct timespec ts = {timeout_ms / 1000, (long)(timeout_ms % 1000) * 1000000L};
  return ppoll(p, 1, timeout_ms < 0 ? NULL : &ts, &g_old_mask);
}

int tty_signals_resized(void) {
  if (!g_resized) return 0;
  g_resized = 0;
  return 1;
}

int tty_signals_ending(void) { return g_ending; }

int tty_signals_stop_requested(void) {
  if (!g_stop) return 0;
  g_stop = 0;
  return 1;
}

int tty_signals_continued(void) {
  if (!g_continued) return 0;
  g_continued = 0;
  return 1;
}

void tty_signals_stop_self(void) {
  if (!g_installed_stop) return;
  sigaction(SIGTSTP, &g_old_stop, NULL);
  sigset_t set;
  job_control_set(&set);
  // Pending while blocked; let in, it stops the process here, and the
  // SIGCONT that continues it is noted before the mask is back.
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, NULL);
  sigprocmask(SIG_BLOCK, &set, NULL);
  install(SIGTSTP, on_stop, &g_old_stop);
  g_stop = g_continued = 0;
}

int tty_signals_note(int sig) {
  for (int i = 0; i < ENDING_COUNT; i++)
    if (kEnding[i] == sig && g_installed_ending[i]) {
      on_ending(sig);
      return 1;
    }
  return 0;
}

void tty_signals_give_back(void) {
  if (!g_taken) return;
  g_taken = 0;
  for (int i = 0; i < ENDING_COUNT; i++)
    if (g_installed_ending[i]) sigaction(kEnding[i], &g_old_ending[i], NULL);
  for (int i = 0; i < CRASH_COUNT; i++)
    if (g_installed_crash[i]) sigaction(kCrash[i], &g_old_crash[i], NULL);
  sigaction(SIGWINCH, &g_old_winch, NULL);
  if (g_installed_stop) sigaction(SIGTSTP, &g_old_stop, NULL);
  if (g_installed_cont) sigaction(SIGCONT, &g_old_cont, NULL);
  g_restore.fd = -1;
  // Raised while still blocked, it is delivered, with the action of before,
  // the moment the mask of before is back; so is any signal still pending.
  if (g_ending) raise(g_ending);
  sigprocmask(SIG_SETMASK, &g_old_mask, NULL);
}
