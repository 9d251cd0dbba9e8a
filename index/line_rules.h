// How a directory's path becomes an index line and back. The index keeps
// one path per line with backslashes for slashes, the engine's own format.
#ifndef VORLIX_INDEX_LINE_RULES_H
#define VORLIX_INDEX_LINE_RULES_H

#include <stddef.h>

// The longest line that is still one engine entry: the engine reads 1999
// bytes at a time, and a piece of exactly 1999 is followed by an empty one.
enum { INDEX_LINE_MAX = 1998 };

enum LineRefusal {
  LINE_OK = 0,
  LINE_BAD_NAME = 1,  // a component holds a backslash, a line feed or a carriage return
  LINE_TOO_LONG = 2,  // more than INDEX_LINE_MAX bytes
  LINE_NOT_ABSOLUTE = 3
};

// Both write into the caller's fixed buffer on purpose: the format bounds a
// line, and the walk's and the lookup's loops reuse one buffer for every
// line instead of allocating a string a line.
//
// Writes the index line of an absolute path of `len` bytes into `line`
// (room for INDEX_LINE_MAX + 1 bytes, NUL-terminated). Returns its length,
// or -1 with the reason in *why (may be NULL) when no line can carry it.
int index_line_for_path(char* line, const char* path, size_t len, LineRefusal* why);

// Writes the path an index line stands for (backslashes back to slashes)
// into `path`, which has room for len + 1 bytes.
void index_path_for_line(char* path, const char* line, size_t len);

// 1 when a name (one component) can stand in an index line.
int index_name_allowed(const char* name, size_t len);

// The length of the entry an index line stands for, without a final CR, as
// the engine reads it back when the line is sent on its own; 0 when the line
// can be no candidate: empty, over INDEX_LINE_MAX bytes, not starting with
// the separator, holding a CR or NUL, or with a name longer than any
// directory may have (ENAMETOOLONG).
size_t index_entry_len(const char* line, size_t len);

// 1 when a name holds no control byte (below 0x20, or 0x7f): one the shell
// can put on the command line as a completion without it acting there.
int index_name_typeable(const char* name, size_t len);

#endif
