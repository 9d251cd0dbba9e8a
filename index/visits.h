// Directories the user went to, recorded by the shell's hook in a file
// beside the index, one line each ("TIME LINE": when, in seconds since
// 1970, and the index line), until a command folds them into the index and
// the use store. Recording never waits on a lock; folding loses no visit made
// meanwhile.
#ifndef VORLIX_INDEX_VISITS_H
#define VORLIX_INDEX_VISITS_H

#include <stddef.h>
#include <sys/types.h>

#include <functional>
#include <string_view>

#include "sys/error.h"
#include "sys/file_io.h"
#include "sys/path.h"

// Appends one line (without its LF) to the visits file, made with mode
// 0600 when missing, its directory too (0700). Never waits: if a fold has
// the file, it starts a new one.
int visits_append(const char* visits_path, const char* line, size_t len, SysError* err);

// The write the appends go through; tests make it fail part way.
extern ssize_t (*g_visits_write)(int fd, const void* buf, size_t n);

// Reads a time as the hook and the use store write it, whole seconds in
// decimal digits, at the start of `s`; returns how many bytes it took.
size_t seconds_parse(const char* s, size_t n, long long* t);

// Where the index line of a visits line begins, and when the visit was
// made: a line of the older form, the index line alone, counts as made at
// `untimed`.
size_t visit_line_split(const char* text, size_t len, long long untimed, long long* when);

// Calls `each` with the index line and time of every visits line.
void visits_each(const char* data, size_t len, long long untimed,
                 const std::function<void(std::string_view line, long long when)>& each);

// The index lines of the visits lines, LF after each, in *out (empty before).
int visits_index_lines(const char* data, size_t len, Bytes* out, SysError* err);

// What a fold took from the visits file.
struct VisitsTaken {
  char* data;  // the index lines of the visits (heap), LF after each
  size_t len;
  char aside[SYS_PATH_MAX];  // where the taken file waits until the fold is done
  int fd;                   // holds the taken file's lock; -1 when nothing was taken
  char* raw = nullptr;      // the lines as recorded (heap), which an undo gives back
  size_t raw_len = 0;
  long long taken_at = 0;   // when the fold took them: the time of untimed lines
};

// Moves the visits recorded so far aside and reads them, once every hook
// that was writing to the file has finished. Data is empty when there were
// none; a last line without its line end (cut short by a full disk) is no
// visit and is dropped. Fails when the file exists but cannot be read or is
// not ours (a symlink, a FIFO, another user's), which is then left as it was.
int visits_take(const char* visits_path, VisitsTaken* t, SysError* err);
// The index holds the visits now: the taken file goes.
void visits_fold_done(VisitsTaken* t);
// The index could not be written: the taken visits go back to the file.
void visits_fold_undo(const char* visits_path, VisitsTaken* t);

#endif
