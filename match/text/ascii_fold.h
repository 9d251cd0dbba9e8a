// The letters a to z folded, and no other byte: the engine's rule for
// every key, the same in every locale.
#ifndef VORLIX_MATCH_TEXT_ASCII_FOLD_H
#define VORLIX_MATCH_TEXT_ASCII_FOLD_H

inline unsigned char fold_ascii_upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? (unsigned char)(c - 0x20) : c;
}

inline unsigned char fold_ascii_lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + 0x20) : c;
}

#endif
