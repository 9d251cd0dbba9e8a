// Reading the names file (index/names_format.h) of an index: mapped, and
// each block's sum checked when the block is first read, so that a lookup
// costs the pages its key leads to. Every count, offset and range is
// checked against the file's and the index's sizes as it is used: a file
// whose sums hold but whose tables do not (made by hand, or by a fault)
// is found out where it is read, and never read outside itself.
#ifndef VORLIX_INDEX_NAMES_FILE_H
#define VORLIX_INDEX_NAMES_FILE_H

#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "index/names_format.h"
#include "match/entry.h"
#include "sys/mapped_file.h"

// The names file's path for the index's real file `target`.
std::string names_file_path(const char* target);

// True when the names file beside the index file `target` names the index
// of status `st` as it stands (so a rewrite of ours left it, in order).
bool names_file_names_index(const char* target, const struct stat& st);

// The same, with every block's sum checked too (a reading of the whole file).
bool names_file_sound(const char* target, const struct stat& st);

class NamesFile {
 public:
  NamesFile() = default;
  NamesFile(const NamesFile&) = delete;
  NamesFile& operator=(const NamesFile&) = delete;

  // Opens the names file beside the index file `target` whose open file has
  // status `index_st` (once: an object holds one file). False (nothing said) when it is missing, not ours,
  // of another version, of another index or state of it, or its header or
  // sums do not hold. Reading it goes through run_map_guarded.
  bool open_beside(const char* target, const struct stat& index_st);

  const NamesHeader& header() const { return head_; }

  // True when every block's sum holds.
  bool check_all() { return span(sizeof(NamesHeader), layout_.sums_at - sizeof(NamesHeader)); }

  // What the names say for a pattern, or that they cannot tell: the names
  // (by number, rising) whose lines the pattern can match and their lines.
  enum Found { FOUND, TOO_MANY_TO_LIST, DAMAGED };
  // With `lines_over` (0: none), a key whose lines are known to be more
  // than that many may give TOO_MANY_TO_LIST with only *lines set; so does
  // one whose names would take reading them all (a short key most names hold).
  Found matching(const EntryPattern& p, uint64_t lines_over, std::vector<uint32_t>* names, uint64_t* lines);

  // Calls visit(i, name) for each name that holds the key of `p`, in rising
  // number, which is the order of the names' first lines, until visit
  // returns false: so that a caller wanting the first few reads no further.
  // The names it sees are not summed (summing every block a short key's
  // names lie in costs what reading the index does): they may rank names,
  // so that a damaged file hides some, but what is believed of a name must
  // come from name() or line_is(). False when the file is found damaged.
  typedef std::function<bool(uint32_t, std::string_view)> Visit;
  bool each_holding(const EntryPattern& p, const Visit& visit);

  // Name i's lines; false when the file is damaged there.
  bool line_count(uint32_t i, uint64_t* count);
  // Appends the offsets of name i's lines, checked to rise within the
  // index's text; false when they do not.
  bool offsets(uint32_t i, std::vector<uint64_t>* out);
  // The places, from 0 among name i's lines, of those whose spells bit is
  // set (names_format.h), rising; false when the file is damaged there (the
  // first line, which every name's spelling has, without its bit).
  bool spelled(uint32_t i, std::vector<uint32_t>* out);
  // Appends the offsets of name i's lines at those places (rising, from
  // spelled()), checked as offsets() checks them.
  bool offsets_at(uint32_t i, const std::vector<uint32_t>& places, std::vector<uint64_t>* out);
  // Name i's folded bytes; false when the file is damaged there.
  bool name(uint32_t i, std::string_view* out);
  // True when the line (`len` bytes, no LF) is an entry whose folded last
  // component is name i.
  bool line_is(uint32_t i, const char* line, size_t len);

 private:
  bool check_open(const struct stat& index_st);
  // Name i's lines are [*a, *b) of the offsets.
  bool line_range(uint32_t i, uint32_t* a, uint32_t* b);
  uint64_t offset_at(uint64_t at) const;
  bool tables_meet();
  // True when [at, at + len) lies in the tables and its blocks' sums hold.
  bool span(uint64_t at, uint64_t len);
  bool u32_at(uint64_t at, uint32_t* v);
  bool names_holding_short(const EntryPattern& p, std::vector<uint32_t>* out);
  bool names_by_grams(const EntryPattern& p, std::vector<uint32_t>* out);
  bool gram_names(const EntryPattern& p, const Visit& visit, bool summed);
  bool name_read(uint32_t i, std::string_view* out, bool summed);
  // The u32 at `at`, within the tables, its block's sum not checked.
  bool peek_u32(uint64_t at, uint32_t* v);
  bool scan_names(const EntryPattern& p, const Visit& visit);
  bool postings(uint32_t bucket, std::vector<uint32_t>* out);
  bool short_entry(uint32_t key, NamesShort* out);

  MappedFile map_;  // the file, which data_ and len_ show
  const char* data_ = nullptr;
  size_t len_ = 0;
  NamesHeader head_ = {};
  NamesLayout layout_ = {};
  std::vector<uint8_t> checked_;  // per block: its sum held
};

#endif
