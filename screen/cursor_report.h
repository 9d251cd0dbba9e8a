// The terminal's answer to a cursor position query, ESC [ row ; column R,
// found among bytes that may hold typed keys before and after it.
#ifndef VORLIX_SCREEN_CURSOR_REPORT_H
#define VORLIX_SCREEN_CURSOR_REPORT_H

struct CursorReport {
  int found;
  int at, len;   // where the answer lies in the bytes
  int col, row;  // 0-based
};

// The first complete answer in buf[0..len).
CursorReport cursor_report_find(const unsigned char* buf, int len);

#endif
