// An index (or visits file) as a list of lines over a buffer it does not own.
#ifndef VORLIX_INDEX_LINES_H
#define VORLIX_INDEX_LINES_H

#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

struct Line {
  const char* text;  // not NUL-terminated
  size_t len;        // without the line feed
};

typedef std::vector<Line> LineList;

// The order of lines: by unsigned bytes, a leading part first. Negative
// when `a` goes first.
inline int line_order(const char* a, size_t a_len, const char* b, size_t b_len) {
  size_t n = a_len < b_len ? a_len : b_len;
  int c = n ? memcmp(a, b, n) : 0;
  return c ? c : a_len < b_len ? -1 : a_len > b_len ? 1 : 0;
}
inline bool line_less(const Line& a, const Line& b) { return line_order(a.text, a.len, b.text, b.len) < 0; }

// The length of the entry a line stands for: a CR before its line feed (a
// line written with CR LF) is no part of it.
size_t line_without_cr(const char* text, size_t len);

// Appends the lines of `data` (each ended by LF; a last line without one is
// kept; an empty buffer has no lines). Returns 0 when memory runs out.
int line_list_split(LineList* list, const char* data, size_t len);
int line_list_push(LineList* list, const char* text, size_t len);
// Sorts in line order and drops duplicates.
void line_list_sort_unique(LineList* list);
// Drops the lines for which `drop` says 1.
void line_list_filter(LineList* list, int (*drop)(const Line* line, void* ctx), void* ctx);
// The lines, each followed by LF, in one text.
std::string line_list_join(const LineList* list);

// 1 when index line `line` is the directory `dir` (an index line too) or
// lies below it, compared by path component: \a\b is below \a, \ab is not.
// The root line "\" has every absolute line below it.
int line_at_or_below(const char* line, size_t len, const char* dir, size_t dir_len);

#endif
