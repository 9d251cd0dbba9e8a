// UTF-8 as the programs meet it in paths and keys: one well-formed
// character at a time, anything else a byte of its own.
#ifndef VORLIX_MATCH_TEXT_UTF8_H
#define VORLIX_MATCH_TEXT_UTF8_H

#include <stddef.h>

struct Utf8Char {
  int len;        // bytes of the character; 0 where none starts
  unsigned code;  // its code point
};

// The character that starts at `s`, of `left` bytes. Overlong forms,
// surrogates, values past U+10FFFF, stray continuation bytes and a cut
// sequence start none (len 0). `left` must be at least 1.
Utf8Char utf8_decode(const char* s, size_t left);

// Bytes of the last character of s[0..len): all of a well-formed one,
// else the one last byte; 0 for an empty text.
int utf8_last_char_len(const char* s, size_t len);

// Bytes at the end of s[0..len) that begin a character still being typed:
// a lead byte and fewer continuation bytes than it announces, each in the
// range a well-formed character allows there. 0 when there are none.
int utf8_incomplete_tail(const char* s, size_t len);

// Writes the UTF-8 of a code point up to U+10FFFF into `out` (4 bytes of
// room); returns its length.
int utf8_encode(unsigned code, char* out);

#endif
