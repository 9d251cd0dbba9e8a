#include "match/text/utf8.h"

// What a lead byte announces: the bytes of its character, the bits it
// carries, and the range of the byte after it (narrower than 80..BF where
// the overlong forms, the surrogates and the values past U+10FFFF begin).
struct Lead {
  int len;
  unsigned bits;
  unsigned char lo, hi;
};

static Lead lead_of(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return Lead{2, c & 0x1Fu, 0x80, 0xBF};
  if (c >= 0xE0 && c <= 0xEF)
    return Lead{3, c & 0x0Fu, (unsigned char)(c == 0xE0 ? 0xA0 : 0x80), (unsigned char)(c == 0xED ? 0x9F : 0xBF)};
  if (c >= 0xF0 && c <= 0xF4)
    return Lead{4, c & 0x07u, (unsigned char)(c == 0xF0 ? 0x90 : 0x80), (unsigned char)(c == 0xF4 ? 0x8F : 0xBF)};
  return Lead{0, 0, 0, 0};
}

static int continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// How many of the `n` bytes after the lead (n below its length) continue
// the character it begins, counted until the first that does not.
static int fitting(const Lead& l, const unsigned char* s, int n) {
  for (int k = 1; k <= n; k++) {
    unsigned char lo = k == 1 ? l.lo : 0x80, hi = k == 1 ? l.hi : 0xBF;
    if (s[k] < lo || s[k] > hi) return k - 1;
  }
  return n;
}

Utf8Char utf8_decode(const char* text, size_t left) {
  const unsigned char* s = (const unsigned char*)text;
  if (s[0] < 0x80) return Utf8Char{1, s[0]};
  Lead l = lead_of(s[0]);
  if (l.len == 0 || left < (size_t)l.len || fitting(l, s, l.len - 1) != l.len - 1) return Utf8Char{0, 0};
  unsigned code = l.bits;
  for (int i = 1; i < l.len; i++) code = (code << 6) | (s[i] & 0x3Fu);
  return Utf8Char{l.len, code};
}

int utf8_last_char_len(const char* text, size_t len) {
  if (len == 0) return 0;
  const unsigned char* s = (const unsigned char*)text;
  size_t lead = len - 1;
  while (lead > 0 && len - lead < 4 && continuation(s[lead])) lead--;
  int n = (int)(len - lead);
  return utf8_decode(text + lead, (size_t)n).len == n ? n : 1;
}

int utf8_incomplete_tail(const char* text, size_t len) {
  const unsigned char* s = (const unsigned char*)text;
  for (size_t back = 1; back <= 3 && back <= len; back++) {
    unsigned char c = s[len - back];
    if (!continuation(c)) {
      Lead l = lead_of(c);
      int after = (int)back - 1;
      return l.len > (int)back && fitting(l, s + len - back, after) == after ? (int)back : 0;
    }
  }
  return 0;
}

int utf8_encode(unsigned code, char* out) {
  unsigned char* o = (unsigned char*)out;
  if (code < 0x80) {
    o[0] = (unsigned char)code;
    return 1;
  }
  if (code < 0x800) {
    o[0] = (unsigned char)(0xC0 | code >> 6);
    o[1] = (unsigned char)(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    o[0] = (unsigned char)(0xE0 | code >> 12);
    o[1] = (unsigned char)(0x80 | (code >> 6 & 0x3F));
    o[2] = (unsigned char)(0x80 | (code & 0x3F));
    return 3;
  }
  o[0] = (unsigned char)(0xF0 | code >> 18);
  o[1] = (unsigned char)(0x80 | (code >> 12 & 0x3F));
  o[2] = (unsigned char)(0x80 | (code >> 6 & 0x3F));
  o[3] = (unsigned char)(0x80 | (code & 0x3F));
  return 4;
}
