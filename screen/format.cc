/*
 * Formats into the caller's buffer first and, only when that cut the text short, formats again
 * into a heap block of exactly the right size.
 */
#include "screen/format.h"

#include <stdio.h>
#include <stdlib.h>

int format_text(char* small, size_t cap, char** text, const char* fmt, va_list ap) {
  va_list again;
  // The first vsnprintf uses up `ap`, so the second pass needs its own copy.
  va_copy(again, ap);
  int n = vsnprintf(small, cap, fmt, ap);
  *text = small;
  if (n >= 0 && (size_t)n >= cap) {
    *text = (char*)malloc((size_t)n + 1);
    if (*text)
      vsnprintf(*text, (size_t)n + 1, fmt, again);
    else
      n = -1;
  }
  va_end(again);
  return n;
}

void format_release(char* small, char* text) {
  if (text && text != small) free(text);
}
