// The terminal backend: mirrors the grid onto /dev/tty through ncursesw and
// reads its keys. The only file that knows curses.
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

#include <curses.h>
#include <term.h>

#include "screen/ascii_glyph.h"
#include "screen/backend.h"
#include "screen/cp437.h"
#include "screen/key_decoder.h"
#include "screen/pc_keys.h"
#include "screen/tty_signals.h"
#include "screen/tty_size.h"

enum { ESC_DELAY_MS = 50, RESET_MAX = 256, INPUT_MAX = 64 };

struct Terminal {
  SCREEN* screen;
  FILE* out;
  FILE* in;
  int fd;
  int utf8;
  int colors;
  int max_pair;
  int next_pair;
  short pair_of[256];
  int has_alternate_screen;
  struct termios saved_modes;
  char reset[RESET_MAX];
  size_t reset_len;
  // The cursor's place is saved before curses starts and put back after it
  // ends: curses leaves the alternate screen with a carriage return.
  char cursor_save[RESET_MAX];
  char cursor_back[RESET_MAX];
  KeyTable keys;
  unsigned char input[INPUT_MAX];
  int input_len;
  int typed_ahead;  // bytes that were waiting when the terminal was taken
  ScreenCell* shown;  // what the terminal shows, to send only changes
  int shown_valid;
  const ScreenCell* grid;
  int grid_cols, grid_rows;
};

static Terminal g_term = {};

static int capability_present(const char* s) { return s && s != (char*)-1; }

static const char* capability(const char* name) {
  char* s = tigetstr(name);
  return capability_present(s) ? s : NULL;
}

// Appends a capability without its $<..> padding to `out` (RESET_MAX bytes).
static void append_unpadded(char* out, size_t* len, const char* cap) {
  if (!cap) return;
  for (const char* p = cap; *p && *len + 1 < RESET_MAX; p++) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out[(*len)++] = *p;
  }
  out[*len] = '\0';
}

// Appends a capability to the reset the crash path writes.
static void append_reset(const char* cap) { append_unpadded(g_term.reset, &g_term.reset_len, cap); }

// Keeps the cursor save and restore strings, both or neither; only where the
// user's screen comes back, since without an alternate screen it is cleared.
static void build_cursor_keeping(void) {
  const char* save = capability("sc");
  const char* restore = capability("rc");
  size_t n = 0, m = 0;
  g_term.cursor_save[0] = g_term.cursor_back[0] = '\0';
  if (!save || !restore || !g_term.has_alternate_screen) return;
  append_unpadded(g_term.cursor_save, &n, save);
  append_unpadded(g_term.cursor_back, &m, restore);
}

static void write_all(int fd, const char* s) {
  size_t left = strlen(s);
  while (left > 0) {
    ssize_t n = write(fd, s, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s += n;
    left -= (size_t)n;
  }
}

static void build_keys(void) {
  g_term.keys.count = 0;
  for (int i = 0; i < kTerminfoKeyCount; i++)
    key_table_add(&g_term.keys, capability(kTerminfoKeys[i].capname), kTerminfoKeys[i].key);
  key_table_add_defaults(&g_term.keys);
}

static void build_reset(void) {
  g_term.reset_len = 0;
  append_reset(capability("sgr0"));
  append_reset(capability("cnorm"));
  if (g_term.has_alternate_screen)
    append_reset(capability("rmcup"));
  else
    append_reset(capability("clear"));
  append_reset(g_term.cursor_back);
}

// Reads the description before curses is started, so that an unusable
// terminal never sees a byte and the reset is ready before any signal
// handler could need it.
static const char* describe_terminal(const char* term, int fd) {
  int err = 0;
  if (setupterm(term, fd, &err) != OK) return "the terminal type is unknown";
  int addressable = capability("cup") != NULL;
  g_term.has_alternate_screen = capability("smcup") != NULL;
  build_keys();
  build_cursor_keeping();
  build_reset();
  del_curterm(cur_term);
  return addressable ? NULL : "the terminal cannot position the cursor";
}

static const char* open_tty(void) {
  const char* term = getenv("TERM");
  if (!term || !*term) return "TERM is not set";
  if (strcmp(term, "dumb") == 0) return "the terminal cannot position the cursor";
  g_term.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (g_term.fd < 0) return "there is no terminal";
  const char* problem = describe_terminal(term, g_term.fd);
  if (problem) return problem;
  int in_fd = dup(g_term.fd);
  g_term.out = fdopen(g_term.fd, "w");
  g_term.in = in_fd >= 0 ? fdopen(in_fd, "r") : NULL;
  if (!g_term.out || !g_term.in) return "the terminal cannot be opened";
  return NULL;
}

static void setup_modes(int cols, int rows) {
  raw();  // Ctrl+C arrives as a byte; the key read makes it SIGINT
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  typeahead(-1);  // every mirror completes; keys wait for the read
  curs_set(0);
  if (has_colors() && start_color() == OK) {
    use_default_colors();
    g_term.colors = COLORS;
    g_term.max_pair = COLOR_PAIRS - 1 < 255 ? COLOR_PAIRS - 1 : 255;
  }
  g_term.next_pair = 1;
  memset(g_term.pair_of, 0, sizeof g_term.pair_of);
  resize_term(rows, cols);
}

static void forget_tty(void) {
  if (g_term.out) fclose(g_term.out);
  else if (g_term.fd >= 0) close(g_term.fd);
  if (g_term.in) fclose(g_term.in);
  g_term.out = g_term.in = NULL;
  g_term.fd = -1;
}

// Bytes typed before the chooser took the terminal went through the line
// discipline's modes of then, which turned Enter's CR into LF.
static void note_typed_ahead(void) {
  int waiting = 0;
  if (!(g_term.saved_modes.c_iflag & ICRNL) || ioctl(g_term.fd, FIONREAD, &waiting) != 0)
    waiting = 0;
  g_term.typed_ahead = waiting;
}

static void take_signals(void) {
  TtyRestore r = {g_term.fd, g_term.reset, g_term.reset_len, &g_term.saved_modes};
  tty_signals_take(&r);
}

static int terminal_open(int cols, int rows, const char** reason) {
  g_term = Terminal{};
  g_term.fd = -1;
  const char* problem = open_tty();
  if (!problem) {
    setlocale(LC_CTYPE, "");
    g_term.utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    tcgetattr(g_term.fd, &g_term.saved_modes);
    note_typed_ahead();
    use_env(TRUE);
    use_tioctl(TRUE);  // some descriptions give no size; the grid size is set below
    // Before newterm: curses installs its own handlers only over default
    // actions, so ours stay in charge of every signal they cover.
    take_signals();
    write_all(g_term.fd, g_term.cursor_save);
    g_term.screen = newterm(getenv("TERM"), g_term.out, g_term.in);
    if (!g_term.screen) problem = "the terminal cannot be opened";
  }
  if (problem) {
    tty_signals_give_back();
    forget_tty();
    *reason = problem;
    return 0;
  }
  setup_modes(cols, rows);
  g_term.grid_cols = cols;
  g_term.grid_rows = rows;
  g_term.shown = (ScreenCell*)calloc((size_t)cols * (size_t)rows, sizeof(ScreenCell));
  return 1;
}

// PC colour order to curses colour numbers.
static const short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

static short pair_for(short fg, short bg) {
  int slot = (fg & 15) | ((bg & 15) << 4);
  if (g_term.pair_of[slot]) return g_term.pair_of[slot];
  if (g_term.next_pair > g_term.max_pair) return 0;
  short pair = (short)g_term.next_pair++;
  init_pair(pair, fg, bg);
  g_term.pair_of[slot] = pair;
  return pair;
}

static short curses_colour(int pc, int bright_ok) {
  short c = kPcToCurses[pc & 7];
  return (short)((pc & 8) && bright_ok ? c + 8 : c);
}

// A PC attribute as curses attributes and a colour pair; the screen's own
// grey on black is the terminal's default colours.
static void attribute_for(unsigned char pc, attr_t* attrs, short* pair) {
  int fg = pc & 15, bg = (pc >> 4) & 15;
  *attrs = A_NORMAL;
  *pair = 0;
  if (pc == 0x07) return;
  if (g_term.colors >= 16) {
    *pair = pair_for(curses_colour(fg, 1), curses_colour(bg, 1));
  } else if (g_term.colors >= 8) {
    if (fg & 8) *attrs |= A_BOLD;
    *pair = pair_for(curses_colour(fg, 0), curses_colour(bg, 0));
  } else {
    if (fg & 8) *attrs |= A_BOLD;
    if ((bg & 7) > 1) *attrs |= A_REVERSE;  // a light background marks the highlight
  }
}

// Line drawing and ASCII where the locale cannot show code page 437.
static chtype fallback_glyph(unsigned char b) {
  AsciiGlyph g = ascii_glyph(b);
  return g.line_drawing ? NCURSES_ACS(g.ch) : (chtype)(unsigned char)g.ch;
}

static void draw_cell(int x, int y, ScreenCell c) {
  attr_t attrs;
  short pair;
  attribute_for(c.attr, &attrs, &pair);
  if (!g_term.utf8) {
    mvaddch(y, x, fallback_glyph(c.ch) | attrs | COLOR_PAIR(pair));
    return;
  }
  wchar_t wc[2] = {(wchar_t)cp437_to_unicode(c.ch), 0};
  if (wcwidth(wc[0]) != 1) wc[0] = L'?';
  cchar_t cc;
  setcchar(&cc, wc, attrs, pair, NULL);
  mvadd_wch(y, x, &cc);
}

static void terminal_mirror(const ScreenCell* cells, int cols, int rows) {
  g_term.grid = cells;
  int w = cols < COLS ? cols : COLS, h = rows < LINES ? rows : LINES;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      ScreenCell c = cells[y * cols + x];
      ScreenCell* s = g_term.shown ? &g_term.shown[y * cols + x] : NULL;
      if (s && g_term.shown_valid && s->ch == c.ch && s->attr == c.attr) continue;
      draw_cell(x, y, c);
      if (s) *s = c;
    }
  g_term.shown_valid = g_term.shown != NULL;
  refresh();
}

// The terminal changed size: curses takes the new size and the grid is
// painted again as far as it fits; the layout stays as it was set up.
static void handle_resize(void) {
  struct winsize ws = {};
  if (ioctl(g_term.fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return;
  resize_term(ws.ws_row, ws.ws_col);
  clearok(curscr, TRUE);
  erase();
  g_term.shown_valid = 0;
  if (g_term.grid) terminal_mirror(g_term.grid, g_term.grid_cols, g_term.grid_rows);
}

// The first bytes read are those typed ahead: their LF is Enter's CR.
static void restore_typed_ahead(unsigned char* bytes, int n) {
  int k = n < g_term.typed_ahead ? n : g_term.typed_ahead;
  for (int i = 0; i < k; i++)
    if (bytes[i] == '\n') bytes[i] = '\r';
  g_term.typed_ahead -= k;
}

// Waits for input bytes; -1 on end of file, error or an ending signal, 0 on
// time-out. Signals get in only inside the wait, so none is missed between
// the checks and the wait.
static int wait_for_bytes(int timeout_ms) {
  for (;;) {
    if (tty_signals_ending()) return -1;
    if (tty_signals_resized()) handle_resize();
    struct pollfd p = {g_term.fd, POLLIN, 0};
    int r = tty_signals_poll(&p, timeout_ms);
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

static void consume_input(int n) {
  memmove(g_term.input, g_term.input + n, (size_t)(g_term.input_len - n));
  g_term.input_len -= n;
}

// A vanished terminal and an ending signal read as Esc: the chooser closes
// its window, and the close raises the signal. Ctrl+C, a plain byte in raw
// mode, is the interrupt it stands for, unless the caller ignores SIGINT.
static int terminal_read_key(void) {
  for (;;) {
    if (g_term.input_len == 0 && wait_for_bytes(-1) < 0) return PC_ESC;
    KeyDecoded d = key_decode(&g_term.keys, g_term.input, g_term.input_len, 0);
    while (d.status == DECODE_NEED_MORE) {
      int r = g_term.input_len < INPUT_MAX ? wait_for_bytes(ESC_DELAY_MS) : 0;
      if (r < 0) return PC_ESC;
      d = key_decode(&g_term.keys, g_term.input, g_term.input_len, r == 0);
    }
    consume_input(d.consumed);
    if (d.key == PC_CTRL_C && tty_signals_note(SIGINT)) return PC_ESC;
    if (d.key != KEY_IGNORED) return d.key;
  }
}

static void terminal_close(void) {
  if (!g_term.screen) return;
  curs_set(1);
  endwin();
  write_all(g_term.fd, g_term.cursor_back);
  delscreen(g_term.screen);
  g_term.screen = NULL;
  tcsetattr(g_term.fd, TCSANOW, &g_term.saved_modes);
  // The terminal is back: a noted signal may end the process from here on,
  // and a crash handler must not write to the descriptor once it is closed.
  tty_signals_give_back();
  forget_tty();
  free(g_term.shown);
  g_term.shown = NULL;
  g_term.grid = NULL;
}

static int terminal_query_size(int* cols, int* rows) { return tty_query_size(cols, rows); }

const ScreenBackend kTerminalBackend = {terminal_query_size, terminal_open, terminal_mirror,
                                        terminal_read_key, terminal_close};
