/*
 * Quotes a name by scanning it whole before writing a byte, because one control or malformed byte
 * moves the entire word from backslashes to the $'...' form.
 */
#include "tool/bash_word.h"

#include <string.h>

#include "match/text/utf8.h"

// The bytes of a UTF-8 character that starts at `s` (of `n` left), or 0
// when none does.
static size_t utf8_length(const unsigned char* s, size_t n) { return (size_t)utf8_decode((const char*)s, n).len; }

// Where bash's %q turns to $'...': a byte that is no printable character.
static int needs_ansi_c(const unsigned char* s, size_t n) {
  for (size_t i = 0; i < n;) {
    if (s[i] < 0x20 || s[i] == 0x7F) return 1;
    size_t l = utf8_length(s + i, n - i);
    if (l == 0) return 1;
    i += l;
  }
  return 0;
}

static void put_ansi_c(FILE* out, const unsigned char* s, size_t n) {
  (void)fputs("$'", out);
  for (size_t i = 0; i < n;) {
    unsigned char c = s[i];
    const char* named = c == 0x1B ? "\\E" : c == '\a' ? "\\a" : c == '\b' ? "\\b" : c == '\f' ? "\\f"
                      : c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : c == '\v' ? "\\v"
                      : c == '\\' ? "\\\\" : c == '\'' ? "\\'" : NULL;
    // Zero sends the byte to octal, always three digits so that a digit after it stays separate:
    // 0x01 then '2' gives \0012.
    size_t l = c >= 0x20 && c != 0x7F ? utf8_length(s + i, n - i) : 0;
    // Backslash and quote have a length too, so the named form must win or a raw quote would end
    // the word.
    if (named) (void)fputs(named, out), l = 1;
    else if (l) (void)fwrite(s + i, 1, l, out);
    else (void)fprintf(out, "\\%03o", c), l = 1;
    i += l;
  }
  (void)fputc('\'', out);
}

void put_bash_word(FILE* out, const char* text, size_t len) {
  const unsigned char* s = (const unsigned char*)text;
  if (len == 0) {
    (void)fputs("''", out);
    return;
  }
  if (needs_ansi_c(s, len)) {
    put_ansi_c(out, s, len);
    return;
  }
  for (size_t i = 0; i < len; i++) {
    unsigned char c = s[i];
    // strchr would also match a NUL, at the string's terminator, but needs_ansi_c has already
    // diverted those.
    int special = c < 0x80 && strchr(" !\"$&'()*,;<>?[\\]^`{|}", c) != NULL;
    // So a~b and a#b stay bare, while x=~ becomes x=\~.
    if ((c == '~' && (i == 0 || s[i - 1] == ':' || s[i - 1] == '=')) || (c == '#' && i == 0)) special = 1;
    if (special) (void)fputc('\\', out);
    (void)fputc(c, out);
  }
}
