// Building the names file (index/names_format.h) of an index text: the
// lines are read in parts, one thread each, as hashing every line's name
// took longer than syncing the index the file is made beside.
#ifndef VORLIX_INDEX_NAMES_BUILD_H
#define VORLIX_INDEX_NAMES_BUILD_H

#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "index/names_format.h"

#include "sys/bytes.h"

// One or more whole lines of the index (the last may lack its LF), the
// first at offset `at`.
struct NamesPiece {
  const char* data;
  size_t len;
  uint64_t at;
};

// The bytes of a names file. Left uninitialised where the builder writes
// anyway: a file the size of the index is not zeroed first for nothing.
struct NamesImage {
  std::unique_ptr<char[]> data;
  size_t len = 0;
};

enum NamesBuilt {
  NAMES_BUILT,
  NAMES_BUILD_FAILED,  // memory ran out, or the index holds more lines than the layout counts
  NAMES_TOO_MANY,      // more than `names_max` distinct names: given up early
};

// The names file of an index text `text_len` bytes long given as `pieces`,
// in order; it names no index yet (names_image_stamp). With `from_map`,
// the pieces are a read-only map of a file, whose pages go back as they
// are read: a build from a large index holds its tables, not the index.
NamesBuilt names_build(const std::vector<NamesPiece>& pieces, uint64_t text_len, NamesImage* out,
                       size_t names_max = SIZE_MAX, bool from_map = false);

// The same for an index's bytes, whole (a final Ctrl-Z is no part of its text).
NamesBuilt names_build_whole(const char* data, size_t len, NamesImage* out, size_t names_max = SIZE_MAX,
                             bool from_map = false);

// The most names a rewrite builds the file for itself, for an index text
// this long; past them (an object store, a cache: about a name a line) the
// file is made in the background (index/names_rebuild.h), as it would cost
// the rewrite more than writing and syncing the index.
inline size_t names_build_here_max(uint64_t text_len) {
  uint64_t most = text_len / 512;
  return most < 65536 ? 65536 : (size_t)most;
}

// The distinct names of an index, as a build gathers them or a rewrite
// carries them over from the names file before it, numbered in the order
// of their first lines.
struct NamesList {
  Bytes text;                    // folded, each ended by LF
  std::vector<uint32_t> starts;  // where each starts in text
  std::vector<uint32_t> counts;  // how many lines each has
  bool in_order = false;         // the lines were in line order
  std::string_view name(uint32_t i) const;
};

// The names file of `names` for an index text `text_len` bytes long;
// put_offsets(to, width, firsts, spells) writes every line's offset at
// to + width * k, name i's from firsts[i] on, each name's in file order,
// and sets bit k of `spells` (cleared) as names_format.h says.
typedef std::function<void(char* to, uint32_t width, const uint32_t* firsts, unsigned char* spells)> NamesPutOffsets;
NamesBuilt names_emit(const NamesList& names, uint64_t text_len, const NamesPutOffsets& put_offsets,
                      NamesImage* out);

// Which spellings of each name have had a line: so that a line's spells
// bit is set for the first of its spelling, in file order.
class NamesSpellings {
 public:
  explicit NamesSpellings(size_t names) : first_(names, NAMES_SPELLING_UNTOLD) {}
  // True when this is the first line of name i spelled as `mask` (always
  // for NAMES_SPELLING_UNTOLD).
  bool first(uint32_t i, uint32_t mask);

 private:
  std::vector<uint32_t> first_;          // each name's first spelling
  std::unordered_set<uint64_t> others_;  // name << 32 | mask of the rest
};

inline void names_spell_set(unsigned char* spells, uint64_t k) { spells[k >> 3] |= (unsigned char)(1u << (k & 7)); }

// Names the index file of status `st` in `image`.
void names_image_stamp(NamesImage* image, const struct stat& st);

#endif
