#include "screen/cursor_report.h"

enum { ESC = 0x1B, MAX_DIGITS = 5 };

// Reads a 1-based number of at most MAX_DIGITS digits at buf[*i]; 0 when none.
static int number(const unsigned char* buf, int len, int* i) {
  int value = 0, digits = 0;
  while (*i < len && buf[*i] >= '0' && buf[*i] <= '9' && digits < MAX_DIGITS) {
    value = value * 10 + (buf[*i] - '0');
    (*i)++;
    digits++;
  }
  return digits ? value : 0;
}

// The length of an answer at buf[0], or 0 when none is there.
static int answer_at(const unsigned char* buf, int len, int* row, int* col) {
  if (len < 6 || buf[0] != ESC || buf[1] != '[') return 0;
  int i = 2;
  *row = number(buf, len, &i);
  if (*row < 1 || i >= len || buf[i++] != ';') return 0;
  *col = number(buf, len, &i);
  if (*col < 1 || i >= len || buf[i] != 'R') return 0;
  return i + 1;
}

CursorReport cursor_report_find(const unsigned char* buf, int len) {
  CursorReport r = {0, 0, 0, 0, 0};
  for (int at = 0; at < len; at++) {
    int row, col, n = answer_at(buf + at, len - at, &row, &col);
    if (n) return CursorReport{1, at, n, col - 1, row - 1};
  }
  return r;
}
