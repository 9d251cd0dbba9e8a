#include "screen/cell_text.h"

#include <stdlib.h>
#include <string.h>

#include "match/text/utf8.h"

// Combined characters are few (each distinct one once per run), so a list
// searched from the newest serves: a redraw asks for the same few again.
struct StoredText {
  unsigned char len;
  char bytes[CELL_TEXT_BYTES_MAX];
};

enum { STORE_MAX = 1 << 16 };

static StoredText* g_store;
static unsigned g_count, g_cap;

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
  // One well-formed character is held as its code point; anything else
  // (marks, NUL, bytes of no character) is stored as it is, so that it
  // goes out byte for byte.
  Utf8Char c = utf8_decode(utf8, len);
  unsigned text = (size_t)c.len == len && c.code ? c.code : stored(utf8, len);
  if (!text) return 0;
  return wide ? text | CELL_TEXT_WIDE : text;
}

size_t cell_text_bytes(unsigned text, char* out) {
  if (text == 0 || text == CELL_TEXT_TAIL) return 0;
  unsigned v = text & ~(unsigned)CELL_TEXT_WIDE;
  if (v < CELL_TEXT_STORED) return (size_t)utf8_encode(v, out);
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
