/*
 * Packs one character into an unsigned. A text that is a single code point becomes that number;
 * other texts go into a growing array and are named by CELL_TEXT_STORED plus their index. Reading
 * back tests against the same bound to choose between encoding the number and copying the stored
 * bytes. An index keeps its text until the reset, after which new texts take the same numbers
 * again.
 */
#include "screen/cell_text.h"

#include <stdlib.h>
#include <string.h>

// Combined characters are few (each distinct one once per run), so a list
// searched from the newest serves: a redraw asks for the same few again.
struct StoredText {
  unsigned char len;
  char bytes[CELL_TEXT_BYTES_MAX];
};

enum { STORE_MAX = 1 << 16 };

static StoredText* g_store;
static unsigned g_count, g_cap;

static size_t put_utf8(unsigned u, char* out) {
  if (u < 0x80) {
    out[0] = (char)u;
    return 1;
  }
  if (u < 0x800) {
    out[0] = (char)(0xC0 | (u >> 6));
    out[1] = (char)(0x80 | (u & 0x3F));
    return 2;
  }
  if (u < 0x10000) {
    out[0] = (char)(0xE0 | (u >> 12));
    out[1] = (char)(0x80 | ((u >> 6) & 0x3F));
    out[2] = (char)(0x80 | (u & 0x3F));
    return 3;
  }
  out[0] = (char)(0xF0 | (u >> 18));
  out[1] = (char)(0x80 | ((u >> 12) & 0x3F));
  out[2] = (char)(0x80 | ((u >> 6) & 0x3F));
  out[3] = (char)(0x80 | (u & 0x3F));
  return 4;
}

// The code point of a text that is one well-formed character, else -1.
static long single_code_point(const unsigned char* s, size_t len) {
  if (len == 1) return s[0] < 0x80 ? s[0] : -1;
  unsigned u;
  if (len == 2 && (s[0] & 0xE0) == 0xC0) u = s[0] & 0x1Fu;
  else if (len == 3 && (s[0] & 0xF0) == 0xE0) u = s[0] & 0x0Fu;
  else if (len == 4 && (s[0] & 0xF8) == 0xF0) u = s[0] & 0x07u;
  else return -1;
  // Each further byte adds six bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  for (size_t i = 1; i < len; i++) u = (u << 6) | (s[i] & 0x3Fu);
  return u;
}

static unsigned stored(const char* utf8, size_t len) {
  for (unsigned i = g_count; i-- > 0;)
    if (g_store[i].len == len && memcmp(g_store[i].bytes, utf8, len) == 0) return CELL_TEXT_STORED + i;
  // The limit keeps values at or below 0x11FFFF, clear of the CELL_TEXT_WIDE bit.
  if (g_count >= STORE_MAX) return 0;
  if (g_count == g_cap) {
    unsigned cap = g_cap ? g_cap * 2 : 64;
    // Held apart from g_store, so that a failed growth leaves the old texts in place.
    StoredText* more = (StoredText*)realloc(g_store, cap * sizeof(StoredText));
    if (!more) return 0;
    g_store = more;
    g_cap = cap;
  }
  g_store[g_count].len = (unsigned char)len;
  memcpy(g_store[g_count].bytes, utf8, len);
  return CELL_TEXT_STORED + g_count++;
}

unsigned cell_text_of(const char* utf8, size_t len, int wide) {
  if (len == 0 || len > CELL_TEXT_BYTES_MAX) return 0;
  long u = single_code_point((const unsigned char*)utf8, len);
  // A lone NUL byte is stored too, since its code point 0 would read as failure.
  unsigned text = u > 0 ? (unsigned)u : stored(utf8, len);
  if (!text) return 0;
  return wide ? text | CELL_TEXT_WIDE : text;
}

size_t cell_text_bytes(unsigned text, char* out) {
  // The tail has every bit set, so it is tested before the wide bit is masked off.
  if (text == 0 || text == CELL_TEXT_TAIL) return 0;
  unsigned v = text & ~(unsigned)CELL_TEXT_WIDE;
  if (v < CELL_TEXT_STORED) return put_utf8(v, out);
  v -= CELL_TEXT_STORED;
  if (v >= g_count) return 0;
  memcpy(out, g_store[v].bytes, g_store[v].len);
  return g_store[v].len;
}

void cell_text_reset(void) {
  free(g_store);
  g_store = NULL;
  g_count = g_cap = 0;
}
