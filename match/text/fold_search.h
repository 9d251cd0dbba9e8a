// Finds a name key in a buffer of index lines, a to z in either case, fast
// enough to run over the whole index before any line is looked at.
// By hand (SSE2, sixteen places at a time) because neither memmem nor
// std::search folds case, and a byte-by-byte search is several times slower.
#ifndef VORLIX_MATCH_TEXT_FOLD_SEARCH_H
#define VORLIX_MATCH_TEXT_FOLD_SEARCH_H

#include <stddef.h>

// The first place at or after `from` where `key` (m bytes, already
// upper-cased a to z) occurs in buf[0..n) with a to z folded, or n.
size_t fold_search(const char* buf, size_t n, size_t from, const char* key, size_t m);

// The same for a key (holding neither a backslash nor a line feed) that
// occurs with no backslash after it before the next line feed or n: a place
// in the last component of a line of the index.
size_t fold_search_last_component(const char* buf, size_t n, size_t from, const char* key,
                                  size_t m);

// Which loops the last-component search runs: the widest this processor
// has (AVX2 where it can), or SSE2 alone, which the tests run too, since
// a machine with AVX2 would otherwise never run it.
enum FoldSearchWidth { FOLD_SEARCH_WIDEST = 0, FOLD_SEARCH_SSE2 = 1 };
void fold_search_use(FoldSearchWidth width);

#endif
