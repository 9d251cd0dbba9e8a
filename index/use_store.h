// How often and how lately each directory was gone to: a file of ours
// beside the index, one directory a line as "RANK TIME LINE" (the rank a
// decimal number, the time in seconds since 1970, the index line), written
// as the index is (under its lock, through a file renamed into place).
#ifndef VORLIX_INDEX_USE_STORE_H
#define VORLIX_INDEX_USE_STORE_H

#include <stddef.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sys/error.h"
#include "sys/file_io.h"

struct DirUse {
  double rank = 0;     // +1 a use, scaled down as the store ages
  long long last = 0;  // the last use, seconds since 1970
};

using UseTable = std::unordered_map<std::string, DirUse>;

// Once the ranks add up to more than this, each is scaled so that they add
// up to kUseRankAgedTo, and those that fall under 1 go.
constexpr double kUseRankMost = 10000;
constexpr double kUseRankAgedTo = 9000;

// Reads a decimal number (digits, optionally a point and more digits) at
// the start of `s`, whatever the locale; returns how many bytes it took,
// 0 when there is none.
size_t use_rank_parse(const char* s, size_t n, double* rank);

// A rank (or score) as the store writes it: up to three decimals, no
// trailing zeros, a point whatever the locale.
std::string use_rank_text(double rank);

// A line of a ranked list as zoxide query -l -s prints it: optional
// blanks, a decimal number, blanks, then an absolute path. Returns where
// the path begins, with the number in *rank; 0 when the line is no such
// line (a path alone).
size_t ranked_line_split(const char* text, size_t len, double* rank);

// Calls `each` for every well-formed line of the store's bytes; a line that
// is not (a crash of an older writer, a hand edit) is skipped.
void use_store_each(const char* data, size_t len,
                    const std::function<void(std::string_view line, DirUse use)>& each);

// Reads the store whole; a missing store is empty. Fails when it is there
// but cannot be read or is not ours.
bool use_store_read(const char* path, Bytes* out, SysError* err);

// The store as text, its lines in byte order.
std::string use_store_text(const UseTable& table);

// Scales the ranks down as kUseRankMost says.
void use_table_age(UseTable* table);

// The names of the visits files a fold counted into the store, recorded
// in it (a line "folded NAME" each, which no reader takes for a use) until
// the next fold: a fold killed before those files went leaves them, and
// the next one must not count them again.
using FoldMarks = std::vector<std::string>;

// Reads the store under its lock, lets `change` change it (false: nothing
// is written), ages it and writes it back. Returns false with *err set when
// it cannot be read or written; the store is then as it was.
bool use_store_change(const char* path, const std::function<bool(UseTable& table)>& change,
                      SysError* err);
// The same, with the fold's marks to read and set.
bool use_store_change_marked(const char* path,
                             const std::function<bool(UseTable& table, FoldMarks& marks)>& change,
                             SysError* err);

#endif
