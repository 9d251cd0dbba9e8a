// Text folded for the chooser's filter: case for every letter, as
// Unicode folds it, and accents for Latin letters (`CAFÉ`, `café` and
// `cafe` fold alike). The table comes from Unicode's own data at build
// time (make_letter_fold.cc); nothing is read at run time.
#ifndef VORLIX_MATCH_TEXT_LETTER_FOLD_H
#define VORLIX_MATCH_TEXT_LETTER_FOLD_H

#include <stddef.h>

// The most bytes a folded form takes for each byte it comes from (the
// table's maker fails the build should Unicode's data ever ask for more).
enum { LETTER_FOLD_GROWTH = 3 };

// Writes the folded form of text[0..len) into `out` (room for
// len * LETTER_FOLD_GROWTH bytes) and returns its length. With `utf8`,
// each well-formed character folds by the table, and a combining accent
// of Latin letters after a letter a to z is left out; a byte that is no
// UTF-8 stays as it is. Without, only A to Z fold.
size_t letter_fold(const char* text, size_t len, int utf8, char* out);

#endif
