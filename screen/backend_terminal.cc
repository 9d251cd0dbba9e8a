// The terminal backend: the grid mirrored onto /dev/tty, one write a frame,
// and its keys read. The terminal is taken (its modes, its alternate
// screen, the place of the user's cursor) and given back around stops,
// continues, resizes and signals; its description comes from terminfo.cc.
//
// A terminal may ignore the alternate screen it advertises (GNU screen with
// altscreen off, whatever TERM says inside it), so where there is one our
// screen may be the user's own: only the window is drawn, only what was
// drawn is erased, and the screen is never cleared whole, since GNU screen
// keeps what a clear takes away in its history. On a real alternate screen
// none of this shows.
//
// The user's cursor comes back by the terminal's own save wherever there is
// one: the saved cursor (sc, rc), which GNU screen moves with its lines on
// a resize, and on leaving a real alternate screen that keeps the place
// (xterm's and tmux's ?1049, which keep it as the user's screen now shows
// it, after a resize that reflowed it too) that screen's restore. Only a
// terminal with neither is asked where its cursor stands, since an answer
// that comes after the close would reach the shell as typed input.
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "screen/backend.h"
#include "screen/cursor_report.h"
#include "screen/frame.h"
#include "screen/key_decoder.h"
#include "screen/pc_keys.h"
#include "screen/terminfo.h"
#include "screen/tty_output.h"
#include "screen/tty_signals.h"
#include "screen/tty_size.h"

enum {
  ESC_DELAY_MS = 50,
  INPUT_MAX = 256,
  // How long taking the terminal waits for the cursor's place, and how long
  // the close still waits for an answer that has not come: not long, the
  // close must not be held up.
  REPLY_WAIT_MS = 200,
  LATE_REPLY_MS = 50,
  // Erasing cell by cell costs more than this only on screens far larger
  // than any shown; such a screen is cleared instead.
  ERASE_MAX = 1 << 18
};

// How the user's cursor is put back.
enum CursorWay {
  CURSOR_BY_SAVE,              // sc before the screen is taken, rc before it is given back
  CURSOR_BY_ALTERNATE_SCREEN,  // leaving the alternate screen restores it
  CURSOR_BY_QUERY,             // asked at the start, put back by address
  CURSOR_LOST                  // the terminal offers no way
};

struct Terminal {
  int fd;
  TermDescription d;
  struct termios saved_modes;
  int held;     // our modes are set and our screen is up, or about to be
  int entered;  // bytes that put our screen up have reached the terminal
  int alternate;  // the terminal has an alternate screen, which it may ignore
  int wiped;      // the screen has been blanked whole since it was taken
  CursorWay cursor_way;
  // Where the user's cursor stood, as the terminal answered the query.
  int cursor_known, cursor_col, cursor_row;
  int reply_due;  // the answer to the cursor query is still to come
  double query_ms;
  OutBuf leave;
  unsigned char input[INPUT_MAX];
  int input_len;
  int typed_ahead;  // bytes that were waiting when the terminal was taken
  int resized;      // a resize not yet told as KEY_RESIZED
  OutBuf out;
  FrameState frame;
  const ScreenCell* grid;
  int term_cols, term_rows;
};

static Terminal g_term = {};

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void flush_out(void) {
  if (g_term.out.len == 0) return;
  tty_output_all(g_term.fd, g_term.out.data, g_term.out.len);
  g_term.out.len = 0;
  if (!g_term.entered) tty_signals_set_reset(g_term.leave.data, g_term.leave.len);
  g_term.entered = 1;
}

static void spill_out(const char* data, size_t len) { tty_output_all(g_term.fd, data, len); }

// 1 when taking the alternate screen saves the cursor, and leaving it puts
// the cursor back: xterm's ?1049, or a save of its own (rxvt's).
static int alternate_saves_cursor(const TermDescription* d) {
  return strstr(d->smcup, "?1049") || (d->sc[0] && strstr(d->smcup, d->sc));
}

static void choose_cursor_way(void) {
  const TermDescription* d = &g_term.d;
  g_term.alternate = d->smcup[0] && d->rmcup[0];
  if (d->sc[0] && d->rc[0])
    g_term.cursor_way = CURSOR_BY_SAVE;
  else if (g_term.alternate && alternate_saves_cursor(d))
    g_term.cursor_way = CURSOR_BY_ALTERNATE_SCREEN;
  else if (d->cursor_query[0])
    g_term.cursor_way = CURSOR_BY_QUERY;
  else
    g_term.cursor_way = CURSOR_LOST;
}

static int clamp(int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; }

// Blanks the whole screen where it may be the user's own, row by row; clears
// it elsewhere (or where blanking would cost too much).
static void wipe_screen(OutBuf* b) {
  const TermCaps* caps = &g_term.d.caps;
  g_term.wiped = 1;
  if (!g_term.alternate ||
      !frame_wipe(b, caps, &g_term.frame, g_term.term_cols, g_term.term_rows, ERASE_MAX))
    frame_clear(b, caps, &g_term.frame);
}

// What gives the terminal back: plain text, the cursor shown, what the
// frames drew erased where the screen may be the user's own, the screen
// cleared elsewhere (the user's screen, where there is no alternate one),
// the cursor where it stood, and the user's screen. The cursor is put back
// before the alternate screen is left, so that a terminal whose alternate
// screen restores it has the last word. The crash path writes the same
// bytes; they are built again after every frame.
static void build_leave(void) {
  const TermDescription* d = &g_term.d;
  OutBuf* b = &g_term.leave;
  tty_signals_set_reset(NULL, 0);
  b->len = 0;
  out_puts(b, d->caps.sgr0);
  if (g_term.alternate) {
    // Once the screen has been blanked whole nothing of the user's is left
    // to keep, and whole lines are blanked: tmux (3.3) brings rows of an
    // alternate screen drawn wider than the user's screen onto it when it
    // is left, unless their lines are cleared to the end. The frame's
    // knowledge stays: these bytes are built again after each frame.
    if ((g_term.wiped || !frame_erase(b, &d->caps, &g_term.frame, g_term.term_cols,
                                      g_term.term_rows, ERASE_MAX)) &&
        !frame_wipe(b, &d->caps, NULL, g_term.term_cols, g_term.term_rows, ERASE_MAX))
      out_puts(b, d->caps.clear);
  } else {
    out_puts(b, d->caps.clear);
  }
  out_puts(b, d->cnorm);
  if (g_term.cursor_way == CURSOR_BY_SAVE) {
    out_puts(b, d->rc);
  } else if (g_term.cursor_way == CURSOR_BY_QUERY && g_term.cursor_known) {
    char place[CAP_MAX];
    terminfo_move(place, clamp(g_term.cursor_col, g_term.term_cols - 1),
                  clamp(g_term.cursor_row, g_term.term_rows - 1));
    out_puts(b, place);
  }
  if (g_term.alternate) out_puts(b, d->rmcup);
  if (g_term.entered) tty_signals_set_reset(b->data, b->len);
}

// Bytes typed before the terminal was taken went through the line
// discipline's modes of then, which turned Enter's CR into LF.
static void note_typed_ahead(void) {
  int waiting = 0;
  if (!(g_term.saved_modes.c_iflag & ICRNL) || ioctl(g_term.fd, FIONREAD, &waiting) != 0)
    waiting = 0;
  g_term.typed_ahead = waiting;
}

// The first bytes read are those typed ahead: their LF is Enter's CR.
static void restore_typed_ahead(unsigned char* bytes, int n) {
  int k = n < g_term.typed_ahead ? n : g_term.typed_ahead;
  for (int i = 0; i < k; i++)
    if (bytes[i] == '\n') bytes[i] = '\r';
  g_term.typed_ahead -= k;
}

// Every key a byte of its own, nothing echoed, Ctrl+C and Ctrl+Z plain
// bytes (the key read makes Ctrl+C the interrupt it stands for).
static void set_raw_modes(void) {
  struct termios t = g_term.saved_modes;
  t.c_lflag &= ~(tcflag_t)(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  t.c_iflag &= ~(tcflag_t)(ICRNL | INLCR | IGNCR | IXON | BRKINT | PARMRK | ISTRIP);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  // TCSANOW: waiting for output to drain could wait on a stuck terminal.
  tcsetattr(g_term.fd, TCSANOW, &t);
}

static void handle_resize(void);
static void suspend(void);
static void resume_after_stop(void);

// Stops, continues and resizes are seen to only where the key read waits.
static void attend_signals(void) {
  if (tty_signals_stop_requested()) suspend();
  if (tty_signals_continued()) resume_after_stop();
  if (tty_signals_resized()) handle_resize();
}

// Reads more input bytes: 1 when some came, 0 at the time-out, -1 when the
// terminal is gone or an ending signal came. Signals get in only inside
// the wait, so none is missed between the checks and the wait.
static int read_more(int timeout_ms, int attend) {
  double deadline = now_ms() + timeout_ms;
  for (;;) {
    if (tty_signals_ending()) return -1;
    if (attend) attend_signals();
    // The key read that waits without limit tells a resize at once.
    if (timeout_ms < 0 && g_term.resized) return 0;
    int left = timeout_ms < 0 ? -1 : (int)(deadline - now_ms());
    if (timeout_ms >= 0 && left < 0) left = 0;
    struct pollfd p = {g_term.fd, POLLIN, 0};
    int r = tty_signals_poll(&p, left);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) return 0;
    if (r < 0) return -1;
    unsigned char* at = g_term.input + g_term.input_len;
    ssize_t n = read(g_term.fd, at, (size_t)(INPUT_MAX - g_term.input_len));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return -1;
    restore_typed_ahead(at, (int)n);
    g_term.input_len += (int)n;
    return 1;
  }
}

static void consume_input(int at, int n) {
  memmove(g_term.input + at, g_term.input + at + n, (size_t)(g_term.input_len - at - n));
  g_term.input_len -= n;
}

// Takes the answer to the cursor query out of the input, if it is there.
static int take_cursor_report(void) {
  CursorReport r = cursor_report_find(g_term.input, g_term.input_len);
  if (!r.found) return 0;
  consume_input(r.at, r.len);
  g_term.cursor_known = 1;
  g_term.cursor_col = r.col;
  g_term.cursor_row = r.row;
  g_term.reply_due = 0;
  return 1;
}

// Asks the terminal where the cursor stands, where it has no save of its
// own. Keys typed before the answer stay keys; an answer later than the
// wait is taken out when it comes.
static void query_cursor(void) {
  g_term.reply_due = 0;
  if (g_term.cursor_way != CURSOR_BY_QUERY) return;
  if (!tty_output_all(g_term.fd, g_term.d.cursor_query, strlen(g_term.d.cursor_query))) return;
  g_term.reply_due = 1;
  g_term.query_ms = now_ms();
  while (!take_cursor_report()) {
    int left = (int)(g_term.query_ms + REPLY_WAIT_MS - now_ms());
    if (left <= 0 || g_term.input_len >= INPUT_MAX || read_more(left, 0) <= 0) return;
  }
}

// At the close: an answer still due is waited for a moment and dropped with
// the keys that came with it, which were typed after the choice.
static void await_late_report(void) {
  double until = now_ms() + LATE_REPLY_MS;
  while (g_term.reply_due && !take_cursor_report()) {
    int left = (int)(until - now_ms());
    if (left <= 0) return;
    if (g_term.input_len >= INPUT_MAX) consume_input(0, INPUT_MAX - KEY_SEQ_MAX);
    if (read_more(left, 0) <= 0) return;
  }
}

// Puts our screen up: the cursor saved, the line-drawing set ready, the
// alternate screen, the cursor hidden, and the screen taken for blank at
// first where it may be the user's own (else cleared, or blanked row by
// row). The bytes go out with the frame that follows.
static void put_screen_up(int first) {
  const TermDescription* d = &g_term.d;
  if (first && g_term.cursor_way == CURSOR_BY_SAVE) out_puts(&g_term.out, d->sc);
  out_puts(&g_term.out, d->enacs);
  out_puts(&g_term.out, d->smcup);
  out_puts(&g_term.out, d->civis);
  frame_forget(&g_term.frame);
  if (first && g_term.alternate)
    frame_assume_blank(&g_term.out, &d->caps, &g_term.frame);
  else
    wipe_screen(&g_term.out);
}

static void repaint(void) {
  if (g_term.grid)
    frame_draw(&g_term.out, &g_term.d.caps, &g_term.frame, g_term.grid, g_term.term_cols,
               g_term.term_rows);
  build_leave();
  flush_out();
}

static void read_size(void) {
  struct winsize ws = {};
  if (ioctl(g_term.fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return;
  g_term.term_cols = ws.ws_col;
  g_term.term_rows = ws.ws_row;
}

static void take_terminal(void) {
  tcgetattr(g_term.fd, &g_term.saved_modes);
  note_typed_ahead();
  set_raw_modes();
  g_term.cursor_known = 0;
  query_cursor();
  build_leave();
  g_term.held = 1;
  g_term.entered = 0;
  g_term.wiped = 0;
  put_screen_up(1);
}

// Without waiting after an ending signal: the process must end within a
// second whatever the terminal does.
static void give_terminal_back(void) {
  if (!g_term.held) return;
  g_term.out.len = 0;
  if (g_term.entered) {
    if (tty_signals_ending())
      tty_output_now(g_term.fd, g_term.leave.data, g_term.leave.len);
    else
      tty_output_all(g_term.fd, g_term.leave.data, g_term.leave.len);
  }
  tty_signals_set_reset(NULL, 0);
  tcsetattr(g_term.fd, TCSANOW, &g_term.saved_modes);
  g_term.held = g_term.entered = 0;
}

// SIGTSTP: the terminal back to the shell, stopped, and on continuing the
// terminal taken again, the cursor's place asked anew, the frame repainted.
static void suspend(void) {
  give_terminal_back();
  tty_signals_stop_self();
  if (tty_signals_ending()) return;
  read_size();
  take_terminal();
  repaint();
}

// SIGCONT after a stop that gave nothing back (SIGSTOP, or a background
// read): the shell has put its own modes back meanwhile and may have
// written over our screen.
static void resume_after_stop(void) {
  if (!g_term.held) return;
  set_raw_modes();
  read_size();
  put_screen_up(0);
  repaint();
}

// The terminal changed size: painted again as far as it fits; the window
// layer hears of it from the key read, and may lay its windows out again.
// What the terminal shows now is unknown (GNU screen moves its lines down
// when it grows, and rewraps them), so the whole screen is blanked.
static void handle_resize(void) {
  if (!g_term.held) return;
  g_term.resized = 1;
  read_size();
  frame_forget(&g_term.frame);
  wipe_screen(&g_term.out);
  repaint();
}

static void forget_tty(void) {
  terminfo_forget();
  if (g_term.fd >= 0) close(g_term.fd);
  g_term.fd = -1;
  out_release(&g_term.out);
  out_release(&g_term.leave);
  frame_state_release(&g_term.frame);
  g_term.grid = NULL;
}

static const char* open_tty(void) {
  const char* term = getenv("TERM");
  if (!term || !*term) return "TERM is not set";
  if (strcmp(term, "dumb") == 0) return "the terminal cannot position the cursor";
  // Non-blocking, so that a terminal that takes no output cannot hold off
  // a signal; the descriptor is ours alone, the shell's are not affected.
  g_term.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (g_term.fd < 0) return "there is no terminal";
  setlocale(LC_CTYPE, "");
  int utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const char* problem = terminfo_describe(term, g_term.fd, utf8, &g_term.d);
  if (!problem) choose_cursor_way();
  return problem;
}

static int terminal_open(int cols, int rows, const char** reason) {
  g_term = Terminal{};
  g_term.fd = -1;
  g_term.out.spill = spill_out;
  const char* problem = open_tty();
  if (!problem && !frame_state_init(&g_term.frame, cols, rows)) problem = "out of memory";
  if (problem) {
    forget_tty();
    *reason = problem;
    return 0;
  }
  g_term.term_cols = cols;
  g_term.term_rows = rows;
  read_size();
  // The modes a crash puts back are read before any signal is taken.
  tcgetattr(g_term.fd, &g_term.saved_modes);
  TtyRestore r = {g_term.fd, NULL, 0, &g_term.saved_modes};
  tty_signals_take(&r);
  take_terminal();
  return 1;
}

static void terminal_mirror(const ScreenCell* cells, int cols, int rows) {
  g_term.grid = cells;
  if (cols != g_term.frame.cols || rows != g_term.frame.rows) {
    // A grid laid out anew: what the old one drew is erased, and the new
    // one sent whole onto a blank screen.
    int erased = g_term.held && g_term.alternate &&
                 frame_erase(&g_term.out, &g_term.d.caps, &g_term.frame, g_term.term_cols,
                             g_term.term_rows, ERASE_MAX);
    frame_state_release(&g_term.frame);
    if (!frame_state_init(&g_term.frame, cols, rows)) {
      g_term.frame.cols = g_term.frame.rows = 0;
      g_term.grid = NULL;
      return;
    }
    if (erased)
      frame_assume_blank(&g_term.out, &g_term.d.caps, &g_term.frame);
    else if (g_term.held)
      wipe_screen(&g_term.out);
  }
  if (g_term.held) repaint();
}

// A vanished terminal and an ending signal read as Esc: the chooser closes
// its window, and the close raises the signal. Ctrl+C, a plain byte in raw
// mode, is the interrupt it stands for, unless the caller ignores SIGINT.
static int terminal_read_key(void) {
  for (;;) {
    if (g_term.input_len == 0 && read_more(-1, 1) < 0) return PC_ESC;
    if (g_term.resized) {
      g_term.resized = 0;
      return KEY_RESIZED;
    }
    if (g_term.input_len == 0) continue;
    KeyDecoded d = key_decode(&g_term.d.keys, g_term.input, g_term.input_len, 0);
    while (d.status == DECODE_NEED_MORE) {
      int r = g_term.input_len < INPUT_MAX ? read_more(ESC_DELAY_MS, 1) : 0;
      if (r < 0) return PC_ESC;
      d = key_decode(&g_term.d.keys, g_term.input, g_term.input_len, r == 0);
    }
    // The answer to the cursor query, come late, is no key.
    if (g_term.reply_due) {
      CursorReport r = cursor_report_find(g_term.input, d.consumed);
      if (r.found && r.at == 0 && r.len == d.consumed) {
        take_cursor_report();
        build_leave();
        continue;
      }
    }
    consume_input(0, d.consumed);
    if (d.key == PC_CTRL_C && tty_signals_note(SIGINT)) return PC_ESC;
    if (d.key != KEY_IGNORED) return d.key;
  }
}

static void terminal_close(void) {
  if (g_term.fd < 0) return;
  if (g_term.held && !tty_signals_ending()) {
    await_late_report();
    build_leave();
  }
  give_terminal_back();
  // The terminal is back: a noted signal may end the process from here on,
  // and a crash handler must not write to the descriptor once it is closed.
  tty_signals_give_back();
  forget_tty();
}

static int terminal_query_size(int* cols, int* rows) {
  if (!g_term.held) return tty_query_size(cols, rows);
  read_size();
  *cols = g_term.term_cols;
  *rows = g_term.term_rows;
  return 1;
}

const ScreenBackend kTerminalBackend = {terminal_query_size, terminal_open, terminal_mirror,
                                        terminal_read_key, terminal_close};
