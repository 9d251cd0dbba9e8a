// The names file beside the index (INDEX.names): the distinct last
// components of the index's lines, a to z upper-cased as the engine folds
// them, each with the offsets of its lines. A lookup reads it instead of
// the whole index when it names the index as it stands (device, inode,
// size, mtime and ctime). It is a cache only: whatever is wrong with it,
// the lookup reads the index instead, and every rewrite makes it anew
// (from the one before, where that one is sound: index/names_update.h).
//
// Layout (native byte order, told apart by the magic word):
//   header | names, each ended by LF | padding to 8 | starts u32[names] |
//   firsts u32[names + 1] | offsets (u32 or u64)[lines]
// The names of name i are the lines offsets[firsts[i] .. firsts[i + 1]),
// in file order. A checksum covers the header and everything before the
// offsets; a lookup checks each offset it reads against the line it leads
// to, and a rewrite that starts from the file checks the offsets' own sum.
#ifndef VORLIX_INDEX_NAMES_SIDECAR_H
#define VORLIX_INDEX_NAMES_SIDECAR_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>

#include <vector>

#include "match/entry.h"
#include "sys/file_io.h"

enum { NAMES_SIDECAR_VERSION = 2 };
// Past this many distinct names no file is kept.
enum : size_t { NAMES_SIDECAR_NAMES_MAX = 1u << 20 };

struct NamesSidecarHeader {
  char magic[8];          // "vorlixNM"
  uint32_t version;       // NAMES_SIDECAR_VERSION
  uint32_t offset_width;  // 4 or 8 bytes an offset
  // The index's identity when this was written.
  uint64_t dev, ino, size;
  int64_t mtime_sec, mtime_nsec, ctime_sec, ctime_nsec;
  uint64_t text_len;    // the index's text: its size less a final Ctrl-Z
  uint64_t name_count;  // distinct names
  uint64_t names_bytes; // of the names with their LFs
  uint64_t line_count;  // lines that are entries, so offsets
  uint64_t checksum;    // of the header (this field as 0) and the tables
  uint64_t offsets_checksum;  // of the offsets
};

// The sidecar's path for the index's real file `target`.
int names_sidecar_path(const char* target, char* out, size_t cap);

// Appends the sidecar of index contents `data` (len bytes) whose file has
// status `st` to *out. Returns 0 when memory runs out, or when the index
// holds more than about a million distinct names (no file is then kept).
int names_sidecar_build(const char* data, size_t len, const struct stat* st, Bytes* out);

// The tables of a names file, in the layout above; the offsets are put in
// place by `put_offsets`, all line_count of them, `width` bytes each.
struct NamesTables {
  const char* names;
  size_t names_bytes;
  const uint32_t* starts;
  const uint32_t* firsts;
  size_t name_count;
  size_t line_count;
  uint64_t text_len;
  void (*put_offsets)(void* ctx, char* to, uint32_t width);
  void* ctx;
};

// The width of an offset in the names file of an index text this long.
inline uint32_t names_sidecar_width(uint64_t text_len) { return text_len > UINT32_MAX ? 8 : 4; }

// The offset kept at `from` in `width` bytes.
inline uint64_t names_sidecar_get(const char* from, uint32_t width) {
  if (width == 4) {
    uint32_t v32;
    memcpy(&v32, from, 4);
    return v32;
  }
  uint64_t v;
  memcpy(&v, from, 8);
  return v;
}

// Offset `v` put at `to` in `width` bytes.
inline void names_sidecar_put(char* to, uint32_t width, uint64_t v) {
  if (width == 4) {
    uint32_t v32 = (uint32_t)v;
    memcpy(to, &v32, 4);
  } else {
    memcpy(to, &v, 8);
  }
}

// Appends the file of `t` for an index file of status `st` (NULL: for one
// to be named by names_sidecar_stamp); 0 when memory runs out or the
// tables are too large for the layout.
int names_sidecar_emit(const NamesTables* t, const struct stat* st, Bytes* out);

// Names the index file of status `st` in the names file `file` (made by
// names_sidecar_emit, alone in it). 0 when it is no such file.
int names_sidecar_stamp(Bytes* file, const struct stat* st);

// The name of index line `line` (len bytes, no LF) as the file keeps it
// (before folding; "\" has an empty one): where it starts and its length.
// 0 when the line is no entry.
int names_sidecar_name_of(const char* line, size_t len, size_t* at, size_t* name_len);

// The same for an index text `text_len` bytes long given in pieces, in
// order: each one or more whole lines (the last may lack its LF) from
// offset `at`. The file names no index yet (see names_sidecar_stamp).
struct NamesPiece {
  const char* data;
  size_t len;
  uint64_t at;
};
int names_sidecar_build_pieces(const NamesPiece* pieces, size_t count, uint64_t text_len, Bytes* out);

// Writes the sidecar of the index file `target`, whose size is now `len`,
// as `make` appends it for the file's status: a temporary file renamed into
// place, under the index's lock. One that cannot be made or written is
// removed, so that none is left that a later lookup might trust. Returns 1
// when it was written.
int names_sidecar_store(const char* target, size_t len,
                        int (*make)(const struct stat* st, Bytes* out, void* ctx), void* ctx);

// Writes the sidecar of the index file `target` (its real path, under the
// index's lock), whose contents are `data`: a temporary file renamed into
// place, as the index itself is written. A sidecar that cannot be written
// is removed, so that none is left that a later lookup might trust.
// Returns 1 when it was written.
int names_sidecar_write(const char* target, const char* data, size_t len);

// A sidecar read and checked against the index it is for.
struct NamesSidecar {
  int fd = -1;
  NamesSidecarHeader head;
  std::vector<uint64_t> tables;  // names, starts and firsts, 8-aligned
  const char* names = NULL;
  const uint32_t* starts = NULL;
  const uint32_t* firsts = NULL;
  uint64_t offsets_at = 0;  // where the offsets start in the file
};

// Opens the sidecar of the index file `target` whose open file has status
// `index_st`, and reads its names. Returns 0 (nothing said) when it is
// missing, not ours, damaged, or of another index or state of it.
int names_sidecar_open(NamesSidecar* s, const char* target, const struct stat* index_st);
void names_sidecar_close(NamesSidecar* s);

// Name i's bytes [*start, *end) in s->names (its LF at *end), checked
// against the names' size; 0 when they do not fit.
int names_sidecar_name(const NamesSidecar* s, uint32_t i, size_t* start, size_t* end);

// The names (by number) whose lines the pattern can match, each once, in order.
int names_sidecar_matching(const NamesSidecar* s, const EntryPattern* p, std::vector<uint32_t>* out);

// All the offsets, name by name, as the file keeps them (head.offset_width
// bytes each), checked against their own sum; 0 when they cannot be read
// or fail.
int names_sidecar_all_offsets(const NamesSidecar* s, std::vector<char>* out);

// How many lines name `i` has.
uint64_t names_sidecar_line_count(const NamesSidecar* s, uint32_t i);

// Appends the offsets of name i's lines; 0 when they cannot be read or do
// not rise within the index's text.
int names_sidecar_offsets(const NamesSidecar* s, uint32_t i, std::vector<uint64_t>* out);

// 1 when the line (`len` bytes, no LF) is an entry whose folded last
// component is name i.
int names_sidecar_line_is(const NamesSidecar* s, uint32_t i, const char* line, size_t len);

#endif
