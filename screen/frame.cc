#include "screen/frame.h"

#include <stdlib.h>
#include <string.h>

#include "screen/cell_text.h"

// A run of at most this many unchanged cells in the current attribute is
// sent again rather than jumped over: a cursor address costs more.
enum { SHORT_GAP = 4 };

static int grow(OutBuf* b, size_t need) {
  if (b->len + need <= b->cap) return 1;
  size_t cap = b->cap ? b->cap : 4096;
  while (cap < b->len + need) cap *= 2;
  if (cap > OUT_BUF_LIMIT && b->cap >= OUT_BUF_LIMIT) return 0;
  char* data = (char*)realloc(b->data, cap);
  if (!data) return 0;
  b->data = data;
  b->cap = cap;
  return 1;
}

void out_put(OutBuf* b, const char* s, size_t n) {
  // An empty capability adds nothing, and the buffer may not exist yet.
  if (n == 0) return;
  if (!grow(b, n)) {
    if (b->spill && b->len) b->spill(b->data, b->len);
    b->len = 0;
    if (!grow(b, n)) {
      if (b->spill) b->spill(s, n);
      return;
    }
  }
  memcpy(b->data + b->len, s, n);
  b->len += n;
}

void out_puts(OutBuf* b, const char* s) { out_put(b, s, strlen(s)); }

void out_release(OutBuf* b) {
  free(b->data);
  b->data = NULL;
  b->len = b->cap = 0;
}

int frame_state_init(FrameState* st, int cols, int rows) {
  st->shown = (ScreenCell*)calloc((size_t)cols * (size_t)rows, sizeof(ScreenCell));
  st->cols = cols;
  st->rows = rows;
  frame_forget(st);
  return st->shown != NULL;
}

void frame_state_release(FrameState* st) {
  free(st->shown);
  st->shown = NULL;
}

void frame_forget(FrameState* st) {
  st->valid = 0;
  st->cx = st->cy = -1;
  st->pen = -1;
  st->line_drawing = 0;
  st->blank_assumed = 0;
}

// The terminal attributes a PC attribute stands for. Colours are PC colour
// numbers (the caps map them); -1 is the terminal's default colour. The
// screen's own grey on black is the terminal's default colours.
struct Pen {
  int bold, rev, fg, bg;
};

static Pen pen_of(const TermCaps* caps, int attr) {
  int fg = attr & 15, bg = (attr >> 4) & 15;
  if (attr == DEFAULT_ATTR) return Pen{0, 0, -1, -1};
  if (caps->colors >= 16) return Pen{0, 0, fg, bg};
  if (caps->colors >= 8) return Pen{(fg & 8) != 0, 0, fg & 7, bg & 7};
  // Without colours a light background marks the highlight.
  return Pen{(fg & 8) != 0, (bg & 7) > 1, -1, -1};
}

static void set_pen(OutBuf* out, const TermCaps* caps, FrameState* st, int attr) {
  if (st->pen == attr) return;
  Pen want = pen_of(caps, attr);
  Pen have = st->pen < 0 ? Pen{1, 1, 0, 0} : pen_of(caps, st->pen);
  // Only the reset takes an attribute or a colour away.
  if (st->pen < 0 || (have.bold && !want.bold) || (have.rev && !want.rev) ||
      (have.fg >= 0 && want.fg < 0) || (have.bg >= 0 && want.bg < 0)) {
    out_puts(out, caps->sgr0);
    have = Pen{0, 0, -1, -1};
    st->line_drawing = 0;  // the reset selects the ordinary set too
  }
  if (want.bold && !have.bold) out_puts(out, caps->bold);
  if (want.rev && !have.rev) out_puts(out, caps->rev);
  if (want.fg >= 0 && want.fg != have.fg) out_puts(out, caps->fg[want.fg]);
  if (want.bg >= 0 && want.bg != have.bg) out_puts(out, caps->bg[want.bg]);
  st->pen = attr;
}

static void move_to(OutBuf* out, const TermCaps* caps, FrameState* st, int x, int y) {
  if (st->cx == x && st->cy == y) return;
  char buf[CAP_MAX];
  if (x == 0 && y == 0 && caps->home[0])
    out_puts(out, caps->home);
  else
    out_put(out, buf, (size_t)caps->move(buf, x, y));
  st->cx = x;
  st->cy = y;
}

static void leave_line_drawing(OutBuf* out, const TermCaps* caps, FrameState* st, int want) {
  if (want == st->line_drawing) return;
  out_puts(out, want ? caps->smacs : caps->rmacs);
  st->line_drawing = want;
}

// A cell of UTF-8 text goes out as its bytes; a wide one moves the cursor
// by two.
static void put_cell(OutBuf* out, const TermCaps* caps, FrameState* st, int x, ScreenCell c,
                     int term_cols) {
  set_pen(out, caps, st, c.attr);
  int cells = 1;
  if (c.text) {
    char bytes[CELL_TEXT_BYTES_MAX];
    size_t n = cell_text_bytes(c.text, bytes);
    leave_line_drawing(out, caps, st, 0);
    if (n)
      out_put(out, bytes, n);
    else
      out_put(out, "?", 1);
    if (n && (c.text & CELL_TEXT_WIDE)) cells = 2;
  } else {
    const Glyph* g = &caps->glyph[c.ch];
    leave_line_drawing(out, caps, st, g->line_drawing);
    out_put(out, g->bytes, g->len);
  }
  // At the right edge the terminal's next move is its own affair.
  st->cx = x + cells < term_cols ? x + cells : -1;
}

static int same_cell(ScreenCell a, ScreenCell b) {
  return a.ch == b.ch && a.attr == b.attr && a.text == b.text;
}

static int blank_cell(ScreenCell c) { return c.ch == ' ' && c.attr == DEFAULT_ATTR && c.text == 0; }

// 1 when the cells from the cursor up to x can be sent again as they are
// instead of a cursor address.
static int cheap_gap(const TermCaps* caps, const FrameState* st, const ScreenCell* row, int x,
                     int y) {
  if (st->cy != y || st->cx < 0 || st->cx >= x || x - st->cx > SHORT_GAP) return 0;
  for (int i = st->cx; i < x; i++)
    if (row[i].text || row[i].attr != st->pen ||
        caps->glyph[row[i].ch].line_drawing != st->line_drawing ||
        (st->blank_assumed && blank_cell(row[i])))
      return 0;
  return 1;
}

void frame_clear(OutBuf* out, const TermCaps* caps, FrameState* st) {
  st->blank_assumed = 0;
  out_puts(out, caps->sgr0);
  st->pen = DEFAULT_ATTR;
  st->line_drawing = 0;
  if (!caps->clear[0]) {
    st->valid = 0;
    st->cx = st->cy = -1;
    return;
  }
  out_puts(out, caps->clear);
  for (size_t i = 0; i < (size_t)st->cols * (size_t)st->rows; i++)
    st->shown[i] = ScreenCell{' ', DEFAULT_ATTR, 0};
  st->valid = 1;
  st->cx = st->cy = 0;
}

void frame_assume_blank(OutBuf* out, const TermCaps* caps, FrameState* st) {
  out_puts(out, caps->sgr0);
  st->pen = DEFAULT_ATTR;
  st->line_drawing = 0;
  for (size_t i = 0; i < (size_t)st->cols * (size_t)st->rows; i++)
    st->shown[i] = ScreenCell{' ', DEFAULT_ATTR, 0};
  st->valid = 1;
  st->cx = st->cy = -1;
  st->blank_assumed = 1;
}

int frame_erase(OutBuf* out, const TermCaps* caps, const FrameState* st, int term_cols,
                int term_rows, size_t limit) {
  if (!st->valid) return 0;
  size_t start = out->len;
  int w = st->cols < term_cols ? st->cols : term_cols;
  int h = st->rows < term_rows ? st->rows : term_rows;
  out_puts(out, caps->sgr0);
  for (int y = 0; y < h; y++) {
    const ScreenCell* row = st->shown + (size_t)y * st->cols;
    int first = 0, last = w - 1;
    while (first < w && blank_cell(row[first])) first++;
    while (last >= first && blank_cell(row[last])) last--;
    if (first > last) continue;
    // The bottom-right cell of a terminal that scrolls on it is never drawn.
    if (caps->last_cell_scrolls && y == term_rows - 1 && last == term_cols - 1) last--;
    if (out->len - start + (size_t)(last - first + 1) + CAP_MAX > limit) {
      out->len = start;
      return 0;
    }
    char place[CAP_MAX];
    out_put(out, place, (size_t)caps->move(place, first, y));
    for (int x = first; x <= last; x++) out_put(out, " ", 1);
  }
  return 1;
}

int frame_wipe(OutBuf* out, const TermCaps* caps, FrameState* st, int term_cols, int term_rows,
               size_t limit) {
  size_t start = out->len;
  out_puts(out, caps->sgr0);
  size_t el = strlen(caps->el);
  for (int y = 0; y < term_rows; y++) {
    int n = caps->last_cell_scrolls && y == term_rows - 1 ? term_cols - 1 : term_cols;
    if (out->len - start + (el ? el : (size_t)n) + CAP_MAX > limit) {
      out->len = start;
      return 0;
    }
    char place[CAP_MAX];
    out_put(out, place, (size_t)caps->move(place, 0, y));
    if (el)
      out_put(out, caps->el, el);
    else
      for (int x = 0; x < n; x++) out_put(out, " ", 1);
  }
  if (!st) return 1;
  for (size_t i = 0; i < (size_t)st->cols * (size_t)st->rows; i++)
    st->shown[i] = ScreenCell{' ', DEFAULT_ATTR, 0};
  st->valid = 1;
  st->pen = DEFAULT_ATTR;
  st->line_drawing = 0;
  st->blank_assumed = 0;
  st->cx = st->cy = -1;
  return 1;
}

void frame_draw(OutBuf* out, const TermCaps* caps, FrameState* st, const ScreenCell* cells,
                int term_cols, int term_rows) {
  int w = st->cols < term_cols ? st->cols : term_cols;
  int h = st->rows < term_rows ? st->rows : term_rows;
  for (int y = 0; y < h; y++) {
    const ScreenCell* row = cells + (size_t)y * st->cols;
    ScreenCell* shown = st->shown + (size_t)y * st->cols;
    for (int x = 0; x < w; x++) {
      if (st->valid && same_cell(row[x], shown[x])) continue;
      if (caps->last_cell_scrolls && x == term_cols - 1 && y == term_rows - 1) continue;
      // The right half of a wide character comes with its left half.
      int head = x;
      if (row[x].text == CELL_TEXT_TAIL && x > 0 && (row[x - 1].text & CELL_TEXT_WIDE)) head = x - 1;
      int wide = row[head].text && row[head].text != CELL_TEXT_TAIL && (row[head].text & CELL_TEXT_WIDE);
      if (wide && head + 1 >= term_cols) continue;
      if (head == x && cheap_gap(caps, st, row, x, y))
        for (int i = st->cx; i < x; i++) put_cell(out, caps, st, i, row[i], term_cols);
      else
        move_to(out, caps, st, head, y);
      put_cell(out, caps, st, head, row[head], term_cols);
      shown[head] = row[head];
      if (wide && head + 1 < w) shown[head + 1] = row[head + 1];
      if (wide && head == x) x++;
    }
  }
  // Cells beyond a smaller terminal were not sent; a resize clears anyway.
  if (w == st->cols && h == st->rows) st->valid = 1;
  move_to(out, caps, st, 0, 0);
}
