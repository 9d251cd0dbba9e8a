#ifndef VORLIX_SCREEN_FORMAT_H
#define VORLIX_SCREEN_FORMAT_H

#include <stdarg.h>
#include <stddef.h>

// printf into `small`, or into a heap block when the text is longer; every
// byte of the result counts, NULs from %c included. Returns the length and
// sets *text (free it with format_release), or -1 on failure.
int format_text(char* small, size_t cap, char** text, const char* fmt, va_list ap);
void format_release(char* small, char* text);

#endif
