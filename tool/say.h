// Messages for the user, on standard error, each line starting "vorlix: ".
// Every control byte and backslash of a message is written as a C escape
// (\n, \x1b, \\), so that a path in it can never move the cursor or clear
// the screen; the formats themselves hold neither.
#ifndef VORLIX_TOOL_SAY_H
#define VORLIX_TOOL_SAY_H

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

#include "sys/error.h"

// printf-like; ends the line itself.
void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void vsay(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

// Says what was wrong with the command's words (printf-like), then where to
// read on; returns STATUS_USAGE.
int usage_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A failure of the plumbing with the file it met: "<step> <path>: <reason>"
// and `then` ("; it is unchanged", or "").
void say_failure(const SysError* err, const char* path, const char* then);

// `len` bytes of text with control bytes and backslashes escaped as
// messages show them, for a path bound for a terminal.
void put_shown(FILE* out, const char* text, size_t len);

#endif
