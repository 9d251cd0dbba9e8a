#include "match/text/letter_fold.h"

#include <stdint.h>
#include <string.h>

#include "match/text/ascii_fold.h"
#include "match/text/letter_fold_table.inc"
#include "match/text/utf8.h"

static_assert((int)FOLD_GROWTH <= (int)LETTER_FOLD_GROWTH, "a folded form outgrows LETTER_FOLD_GROWTH");

enum { ACCENT = 0x8000 };

// The character's slot: 0 as it is, ACCENT, or where its form is in the pool.
static unsigned slot_of(unsigned code) {
  unsigned page = code >> 8 < 0x1100 ? kFoldPageOf[code >> 8] : 0;
  return page ? kFoldSlot[page][code & 0xFF] : 0;
}

enum : uint64_t { ONES = 0x0101010101010101ull, HIGH = 0x8080808080808080ull };

// Eight bytes of ASCII with A to Z lowered at once: a byte's high bit
// tells whether it is at least 'A' and whether above 'Z'. Paths are
// mostly ASCII, and the filter folds every entry's path at its first change.
static uint64_t lower_ascii8(uint64_t w) {
  uint64_t at_least_a = w + (0x80 - 'A') * ONES, above_z = w + (0x7F - 'Z') * ONES;
  return w | ((at_least_a ^ above_z) & HIGH) >> 2;
}

size_t letter_fold(const char* text, size_t len, int utf8, char* out) {
  const unsigned char* s = (const unsigned char*)text;
  size_t n = 0;
  for (size_t i = 0; i < len;) {
    uint64_t w;
    if (i + 8 <= len && (memcpy(&w, s + i, 8), (w & HIGH) == 0)) {
      w = lower_ascii8(w);
      memcpy(out + n, &w, 8);
      i += 8, n += 8;
      continue;
    }
    if (s[i] < 0x80 || !utf8) {
      out[n++] = (char)fold_ascii_lower(s[i++]);
      continue;
    }
    Utf8Char c = utf8_decode(text + i, len - i);
    if (!c.len) {
      out[n++] = text[i++];
      continue;
    }
    unsigned slot = slot_of(c.code);
    if (slot == ACCENT) {
      unsigned char before = n ? (unsigned char)out[n - 1] : 0;
      slot = 0;
      if (before >= 'a' && before <= 'z') {
        i += (size_t)c.len;
        continue;
      }
    }
    if (slot) {
      memcpy(out + n, kFoldPool + slot + 1, kFoldPool[slot]);
      n += kFoldPool[slot];
    } else {
      memcpy(out + n, text + i, (size_t)c.len);
      n += (size_t)c.len;
    }
    i += (size_t)c.len;
  }
  return n;
}
