// Counting the lines of a buffer without looking at each: the engine
// passes over the lines that cannot match by their number alone.
#ifndef VORLIX_MATCH_TEXT_SHORT_LINES_H
#define VORLIX_MATCH_TEXT_SHORT_LINES_H

#include <stddef.h>

struct LineRun {
  size_t lines;  // whole lines, each ended by a line feed
  size_t end;    // one past the line feed of the last of them
};

// The lines buf[0..n) starts with, up to the first longer than `longest`
// bytes before its line feed (at least SHORT_LINES_LONGEST_MIN).
LineRun short_lines(const char* buf, size_t n, size_t longest);

enum { SHORT_LINES_LONGEST_MIN = 1023 };

#endif
