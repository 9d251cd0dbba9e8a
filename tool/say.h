// Messages for the user, on standard error, each line starting "vorlix: ".
#ifndef VORLIX_TOOL_SAY_H
#define VORLIX_TOOL_SAY_H

#include <stddef.h>

#include "sys/error.h"

// printf-like; ends the line itself.
void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A failure of the plumbing with the file it met: "<step> <path>: <reason>"
// and `then` ("; it is unchanged", or "").
void say_failure(const SysError* err, const char* path, const char* then);

// `text` with control bytes and backslashes written as C escapes (\n, \x1b,
// \\), so that a path can never move the cursor or clear the screen. The
// result lives in one of a few rotating buffers: valid until a few more calls.
const char* shown(const char* text);
const char* shown_n(const char* text, size_t len);

#endif
