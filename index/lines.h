// An index (or visits file) as a list of lines over a buffer it does not own.
#ifndef VORLIX_INDEX_LINES_H
#define VORLIX_INDEX_LINES_H

#include <stddef.h>

struct Line {
  const char* text;  // not NUL-terminated
  size_t len;        // without the line feed
};

struct LineList {
  Line* items;
  size_t count;
  size_t cap;
};

// The length of the entry a line stands for: a CR before its line feed (a
// line written with CR LF) is no part of it.
size_t line_without_cr(const char* text, size_t len);

// Appends the lines of `data` (each ended by LF; a last line without one is
// kept; an empty buffer has no lines). Returns 0 when memory runs out.
int line_list_split(LineList* list, const char* data, size_t len);
int line_list_push(LineList* list, const char* text, size_t len);
// The order of lines: by unsigned bytes, a leading part first; a qsort and
// bsearch comparator over Line.
int line_compare(const void* a, const void* b);
// Sorts in that order and drops duplicates.
void line_list_sort_unique(LineList* list);
// Drops the lines for which `drop` says 1.
void line_list_filter(LineList* list, int (*drop)(const Line* line, void* ctx), void* ctx);
// The lines, each followed by LF, in one heap buffer (free it). NULL when
// memory runs out; an empty list gives an empty buffer.
char* line_list_join(const LineList* list, size_t* len);
void line_list_free(LineList* list);

// 1 when index line `line` is the directory `dir` (an index line too) or
// lies below it, compared by path component: \a\b is below \a, \ab is not.
// The root line "\" has every absolute line below it.
int line_at_or_below(const char* line, size_t len, const char* dir, size_t dir_len);

#endif
