// Reads an index file as a PC text-mode stream does: CR LF becomes LF, and
// a Ctrl-Z that is the file's last byte is dropped.
// One sequential pass through a fixed buffer; the file is never loaded whole,
// and no byte is looked at more than a fixed number of times, whatever the
// file holds.
#ifndef VORLIX_MATCH_TEXT_STREAM_H
#define VORLIX_MATCH_TEXT_STREAM_H

#include <stddef.h>
#include <sys/types.h>

typedef ssize_t (*RawReadFn)(int fd, void* buf, size_t n);

enum { TEXT_STREAM_BUF = 65536 };

struct TextStream {
  int fd;
  int pos;
  int len;
  int ended;          // no raw bytes left (end of file or a read error)
  int next_nul;       // offset of the buffer's next NUL at or after some point, len if none
  int piece_has_nul;  // the last piece holds a NUL byte
  RawReadFn read_fn;  // read(2) unless a test puts a fault in
  unsigned char buf[TEXT_STREAM_BUF];
};

// Opens `path` read-only. Returns 0 when it cannot be opened or is a directory.
int text_stream_open(TextStream* s, const char* path);
// Starts a stream on an open descriptor, read with `read_fn`.
void text_stream_attach(TextStream* s, int fd, RawReadFn read_fn);

// Like fgets(line, cap): at most cap - 1 bytes, up to and including the next
// LF, then a NUL. Returns the number of bytes stored, or -1 when nothing is left.
int text_stream_piece(TextStream* s, char* line, int cap);

// Passes over the whole lines from the stream's position, which must be a
// line's start, that cannot match `key` (m bytes, a to z upper-cased, no
// line feed; NULL when no line can): each fits one piece of `cap`, holds
// no NUL and has no place in its last component where the key occurs, a
// to z folded. Returns how many; 0 when the next line may match, is
// longer, holds a NUL or is not read whole yet.
int text_stream_pass_lines(TextStream* s, const char* key, size_t m, int cap);

void text_stream_close(TextStream* s);

#endif
