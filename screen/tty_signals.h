// Signals while the chooser holds the terminal, all through one restore
// path. The signals that end a process from outside, SIGWINCH, SIGTSTP and
// SIGCONT are blocked and let in only while the program waits for the
// terminal (ppoll with the mask of before), where their handlers merely
// note them; the ordinary close then gives the terminal back and raises a
// noted ending signal again, and a noted stop gives it back, stops and
// takes it again. A crash signal cannot wait for the loop: its handler
// writes the prepared reset and puts the modes back itself before the
// signal takes its course.
#ifndef VORLIX_SCREEN_TTY_SIGNALS_H
#define VORLIX_SCREEN_TTY_SIGNALS_H

#include <poll.h>
#include <stddef.h>
#include <termios.h>

// What a crash handler writes to the terminal and the modes it restores.
// The storage must stay valid until tty_signals_give_back.
struct TtyRestore {
  int fd;
  const char* reset;
  size_t reset_len;
  const struct termios* modes;
};

// Blocks the ending signals, SIGWINCH, SIGTSTP and SIGCONT and installs the
// handlers, except for signals the caller ignores, which stay ignored.
void tty_signals_take(const TtyRestore* restore);
// The reset a crash writes, as the terminal is taken and given back.
void tty_signals_set_reset(const char* reset, size_t len);

// poll(2) on one descriptor with the blocked signals let in; -1 with EINTR
// when one came.
int tty_signals_poll(struct pollfd* p, int timeout_ms);

// 1 once for each noted SIGWINCH.
int tty_signals_resized(void);
// The noted ending signal, or 0.
int tty_signals_ending(void);
// 1 once for each noted SIGTSTP, and for each noted SIGCONT.
int tty_signals_stop_requested(void);
int tty_signals_continued(void);
// Stops the process as SIGTSTP does, once the caller has given the terminal
// back; returns when it is continued, at once where the system does not
// stop it (a process group without a shell to continue it).
void tty_signals_stop_self(void);

// Notes `sig` as if it had come (Ctrl+C typed in raw mode is SIGINT).
// Returns 0, noting nothing, when the caller ignores that signal.
int tty_signals_note(int sig);

// Handlers and mask as they were before; then the noted signal, if any, is
// raised again and ends the process. Call once the terminal is given back.
void tty_signals_give_back(void);

#endif
