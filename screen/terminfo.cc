/*
 * Turns a terminal's terminfo entry into plain strings and tables held in the caller's
 * TermDescription. terminfo_describe loads the entry, refuses a terminal that has no cursor
 * addressing, then fills in the colours, the glyph of each code page 437 byte and the keys.
 * Capabilities are copied without padding, so the results hold no pointers into curses' memory for
 * them. Cursor moves are the exception: terminfo_move expands g_cup at each call, so it needs a
 * successful terminfo_describe first. The curses entry is global state, and g_described says
 * whether there is one to free.
 */
#include "screen/terminfo.h"

#include <string.h>
#include <wchar.h>

#include <curses.h>
#include <term.h>

#include "match/text/utf8.h"
#include "screen/ascii_glyph.h"
#include "screen/colour_choice.h"
#include "screen/cp437.h"

static int g_described = 0;
static char g_cup[CAP_MAX * 2];

// tigetstr gives NULL for an absent capability and (char*)-1 for a name that is no string
// capability; both become NULL here, so callers need one test.
static const char* capability(const char* name) {
  char* s = tigetstr(name);
  return s && s != (char*)-1 ? s : NULL;
}

// Copies `cap` without its $<..> padding; a capability too long for `out`
// is left out whole rather than cut.
static void copy_unpadded(char* out, size_t room, const char* cap) {
  size_t n = 0;
  out[0] = '\0';
  if (!cap) return;
  for (const char* p = cap; *p; p++) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = strchr(p, '>');
      if (end) {
        // Stops on the '>' and the loop's own step passes it: "A$<5>B" becomes "AB". A "$<" with
        // no '>' after it is copied as it stands.
        p = end;
        continue;
      }
    }
    // One byte is kept for the terminator, so a room of 4 holds three characters and a fourth
    // empties the result. Part of an escape sequence would garble the screen.
    if (n + 1 >= room) {
      out[0] = '\0';
      return;
    }
    out[n++] = *p;
  }
  out[n] = '\0';
}

static void copy_cap(char* out, const char* name) { copy_unpadded(out, CAP_MAX, capability(name)); }

int terminfo_move(char* out, int x, int y) {
  // cup takes the row first, hence y before x. Both count from 0; a usual ANSI cup turns x 4, y 2
  // into ESC [ 3 ; 5 H.
  copy_unpadded(out, CAP_MAX, tparm(g_cup, y, x, 0, 0, 0, 0, 0, 0, 0));
  return (int)strlen(out);
}

// PC colour order to the ANSI order of setaf and setab; setf and setb take
// the PC order itself.
static const int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

static void describe_colours(TermCaps* caps) {
  int colors = tigetnum("colors");
  const char* fg = capability("setaf");
  const char* bg = capability("setab");
  // Both must be present, so that foreground and background use the same colour order.
  int ansi = fg && bg;
  if (!ansi) {
    fg = capability("setf");
    bg = capability("setb");
  }
  // A count of 256 becomes 16 and one of 8 to 15 becomes 8; fewer, or the negative answer for an
  // absent number, means no colours.
  caps->colors = colors >= 16 ? 16 : colors >= 8 ? 8 : 0;
  if (!fg || !bg || screen_monochrome()) caps->colors = 0;
  if (!caps->colors) return;
  for (int pc = 0; pc < 16; pc++) {
    int base = ansi ? kPcToAnsi[pc & 7] : pc & 7;
    // PC colour 9 has base 4 in ANSI order: it becomes 12 with 16 colours, but 4 with 8, the same
    // as PC colour 1.
    int n = caps->colors >= 16 && (pc & 8) ? base + 8 : base;
    copy_unpadded(caps->fg[pc], CAP_MAX, tparm((char*)fg, n, 0, 0, 0, 0, 0, 0, 0, 0));
    copy_unpadded(caps->bg[pc], CAP_MAX, tparm((char*)bg, n, 0, 0, 0, 0, 0, 0, 0, 0));
  }
}

static Glyph ascii(char c, int line_drawing) {
  Glyph g = {{c, 0, 0, 0}, 1, (unsigned char)line_drawing};
  return g;
}

static Glyph utf8_glyph(unsigned u) {
  Glyph g = {{0, 0, 0, 0}, 0, 0};
  g.len = (unsigned char)utf8_encode(u, g.bytes);
  return g;
}

// What a line-drawing letter becomes where the terminal has no such glyph.
static char plain_line(char letter) {
  switch (letter) {
    case 'q': return '-';
    case 'x': return '|';
    case '0': case 'h': return '#';
    case 'a': return ':';
  }
  return '+';
}

static void describe_glyphs(TermCaps* caps, int utf8) {
  const char* pairs = capability("acsc");
  for (int b = 0; b < 256; b++) {
    if (utf8) {
      unsigned u = cp437_to_unicode((unsigned char)b);
      // A character that would not take exactly one column is replaced, since it would shift the
      // rest of the row.
      caps->glyph[b] = utf8_glyph(wcwidth((wchar_t)u) == 1 ? u : '?');
      continue;
    }
    AsciiGlyph a = ascii_glyph((unsigned char)b);
    caps->glyph[b] = ascii(a.ch, 0);
    if (!a.line_drawing) continue;
    // The plain substitute goes in first and stays unless the terminal can switch character sets
    // and acsc lists the letter.
    caps->glyph[b] = ascii(plain_line(a.ch), 0);
    if (!pairs || !caps->smacs[0] || !caps->rmacs[0]) continue;
    // acsc is a run of pairs, the letter and then the byte to send: in "x3qD" the letter q gives
    // D. Testing both bytes ends the walk before an unpaired last one.
    for (const char* p = pairs; p[0] && p[1]; p += 2)
      if (p[0] == a.ch) {
        caps->glyph[b] = ascii(p[1], 1);
        break;
      }
  }
}

static void describe_keys(KeyTable* keys) {
  keys->count = 0;
  for (int i = 0; i < kTerminfoKeyCount; i++)
    key_table_add(keys, capability(kTerminfoKeys[i].capname), kTerminfoKeys[i].key);
  key_table_add_defaults(keys);
}

const char* terminfo_describe(const char* term, int fd, int utf8, TermDescription* d) {
  int err = 0;
  terminfo_forget();
  // With somewhere to put the error, setupterm returns on failure; given NULL it would print a
  // message and exit the program.
  if (setupterm(term, fd, &err) != OK) return "the terminal type is unknown";
  // Set before the cup check, so that an entry refused there is still freed by the next
  // terminfo_forget.
  g_described = 1;
  copy_unpadded(g_cup, sizeof g_cup, capability("cup"));
  if (!g_cup[0]) return "the terminal cannot position the cursor";
  TermCaps* caps = &d->caps;
  // Done after the early returns, so a refused terminal leaves the caller's description as it was.
  // The colour strings rely on it to be "" when there are no colours.
  memset(d, 0, sizeof *d);
  copy_cap(caps->sgr0, "sgr0");
  copy_cap(caps->bold, "bold");
  copy_cap(caps->rev, "rev");
  copy_cap(caps->smacs, "smacs");
  copy_cap(caps->rmacs, "rmacs");
  copy_cap(caps->clear, "clear");
  copy_cap(caps->home, "home");
  copy_cap(caps->el, "el");
  // With am and no xenl, the cursor wraps as soon as the last column is written, which scrolls the
  // screen from the bottom right cell. tigetflag can also give -1, hence the comparisons with 1.
  caps->last_cell_scrolls = tigetflag("am") == 1 && tigetflag("xenl") != 1;
  caps->move = terminfo_move;
  describe_colours(caps);
  describe_glyphs(caps, utf8);
  describe_keys(&d->keys);
  copy_cap(d->smcup, "smcup");
  copy_cap(d->rmcup, "rmcup");
  copy_cap(d->enacs, "enacs");
  copy_cap(d->civis, "civis");
  copy_cap(d->cnorm, "cnorm");
  copy_cap(d->sc, "sc");
  copy_cap(d->rc, "rc");
  copy_cap(d->cursor_query, "u7");
  return NULL;
}

void terminfo_forget(void) {
  // Makes a repeated call harmless: the entry is deleted once.
  if (!g_described) return;
  del_curterm(cur_term);
  g_described = 0;
}
