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
#include <string>
#include <string_view>
#include <vector>

#include "sys/error.h"
#include "sys/file_io.h"
#include "sys/path.h"
#include "sys/unique_fd.h"

// Appends one line (without its LF) to the visits file, made with mode
// 0600 when missing, its directory too (0700). Never waits: if a fold has
// the file, it starts a new one.
int visits_append(const char* visits_path, const char* line, size_t len, SysError* err);

// The appends write through g_seams.visits_write (sys/seams.h).

// Reads a time as the hook and the use store write it, whole seconds in
// decimal digits, at the start of `s`; returns how many bytes it took.
size_t seconds_parse(const char* s, size_t n, long long* t);

// Where the index line of a visits line begins, and when the visit was
// made: a line of the older form, the index line alone, counts as made at
// `untimed`.
size_t visit_line_split(const char* text, size_t len, long long untimed, long long* when);

// Calls `each` with the index line and time of every visits line; a line
// that is neither form (no index line after the time) is skipped.
void visits_each(const char* data, size_t len, long long untimed,
                 const std::function<void(std::string_view line, long long when)>& each);

// The index lines of the visits lines, LF after each, in *out (empty before).
int visits_index_lines(const char* data, size_t len, Bytes* out, SysError* err);

// One file of visits a fold holds: the visits file it moved aside, or
// one a fold that died left there.
struct TakenAside {
  std::string name;  // its name in the directory: what the use store records once it counted it
  std::string path;
  UniqueFd fd;       // holds its lock until the fold is done or undone
  std::string raw;   // its whole lines as recorded
};

// What a fold took from the visits file.
struct VisitsTaken {
  std::string lines;  // the index lines of every visit taken, LF after each
  std::vector<TakenAside> asides;
  // Asides another fold holds: the use store keeps what it records of them.
  std::vector<std::string> busy;
  long long taken_at = 0;  // when the fold took them: the time of untimed lines
};

// Moves the visits recorded so far aside, once every hook that was
// writing to the file has finished, and reads them with those of asides
// that folds which died left. A last line without its line end (cut short)
// and a line that is no visit line are dropped. Fails when the file exists
// but cannot be read or is not ours (a symlink, a FIFO, another user's),
// which is then left as it was, and so are the asides.
int visits_take(const char* visits_path, VisitsTaken* t, SysError* err);
// The index and the use store hold the visits now: the asides go.
void visits_fold_done(VisitsTaken* t);
// The index could not be written: the asides stay for the next fold to take.
void visits_fold_undo(VisitsTaken* t);

#endif
