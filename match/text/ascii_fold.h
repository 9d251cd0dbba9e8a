// The letters a to z folded, and no other byte: the engine's rule for
// every key, the same in every locale.
#ifndef VORLIX_MATCH_TEXT_ASCII_FOLD_H
#define VORLIX_MATCH_TEXT_ASCII_FOLD_H

#include <stddef.h>

inline unsigned char fold_ascii_upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? (unsigned char)(c - 0x20) : c;
}

inline unsigned char fold_ascii_lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 0x20) : c;
}

// dst[0..n) = src[0..n) with a to z upper-cased; dst may be src.
inline void ascii_fold_copy(char* dst, const char* src, size_t n) {
  for (size_t i = 0; i < n; i++) dst[i] = (char)fold_ascii_upper((unsigned char)src[i]);
}

// 1 when text[0..n), a to z upper-cased, is folded[0..n): a key already
// folded, which is taken as it is.
inline int ascii_fold_equal(const char* text, const char* folded, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (fold_ascii_upper((unsigned char)text[i]) != (unsigned char)folded[i]) return 0;
  return 1;
}

#endif
