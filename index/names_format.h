// The names file beside the index (INDEX.names): the distinct last
// components of the index's lines, a to z upper-cased as the engine folds
// them, each with the offsets of its lines, and what finds the names that
// hold a key without reading them all. A lookup maps it and reads only the
// parts its key leads to; it is a cache only, and whatever is wrong with
// it, the lookup reads the index instead.
//
// Layout (native byte order, told apart by the magic word), each part
// starting at a multiple of 8:
//   header
//   names      each ended by LF
//   starts     u32[names + 1]  where name i starts; the last is the names' size
//   firsts     u32[names + 1]  name i's lines are offsets[firsts[i] .. firsts[i + 1])
//   offsets    u32 or u64 [lines], name by name, each name's in file order
//   spells     a bit an offset: set where the line is the first of its name
//              spelled so (its own bytes, not folded), and on every line
//              whose spelling is not told by a mask (names_spelling_mask);
//              so that completion, which offers each spelling, reads only
//              these lines of a name
//   shorts     NamesShort[]    by key: every one- and two-byte key some name holds
//   buckets    u32[2^bits + 1] where each bucket's postings start
//   postings   per bucket, the numbers of the names holding one of its
//              three-byte pieces, rising, each as the LEB128 of its step
//              from the one before, less one
//   sums       u64 per block of NAMES_BLOCK bytes after the header
// The header's own sum covers the header and the sums, so that a lookup
// checks a block's sum only when it first reads from that block.
#ifndef VORLIX_INDEX_NAMES_FORMAT_H
#define VORLIX_INDEX_NAMES_FORMAT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

enum : uint32_t { NAMES_VERSION = 4 };
enum : uint64_t { NAMES_BLOCK_SHIFT = 15, NAMES_BLOCK = 1u << NAMES_BLOCK_SHIFT };
// Keys of up to two bytes: 256 of one byte, then 65,536 of two, then the
// empty one.
enum : uint32_t { NAMES_SHORT_KEYS = 256 + 65536 + 1 };
enum : uint32_t { NAMES_BUCKET_BITS_MIN = 8, NAMES_BUCKET_BITS_MAX = 18 };

struct NamesHeader {
  char magic[8];          // "vorlixNM"
  uint32_t version;       // NAMES_VERSION
  uint32_t offset_width;  // 4 or 8 bytes an offset
  // The index's identity when this was written.
  uint64_t dev, ino, size;
  int64_t mtime_sec, mtime_nsec, ctime_sec, ctime_nsec;
  uint64_t text_len;       // the index's text: its size less a final Ctrl-Z
  uint64_t name_count;     // distinct names
  uint64_t names_bytes;    // of the names with their LFs
  uint64_t line_count;     // lines that are entries, so offsets
  uint64_t short_count;    // entries of shorts
  uint64_t bucket_bits;
  uint64_t posting_bytes;
  uint64_t in_order;       // 1: the index's lines were in line order, so a
                           // spelling's first line is its least
  uint64_t head_sum;       // of the header (this field as 0) and the sums
};

// A key of up to two bytes (folded) some name holds: how many lines those
// names have, and the name equal to it, plus one (0: none).
struct NamesShort {
  uint32_t key;
  uint32_t lines;
  uint32_t exact;
};

inline const char* names_magic() { return "vorlixNM"; }

// Where each part starts, from the header's counts.
struct NamesLayout {
  uint64_t names_at, starts_at, firsts_at, offsets_at, spells_at, shorts_at, buckets_at, postings_at, sums_at;
  uint64_t blocks, file_len;
};

inline uint64_t names_pad8(uint64_t n) { return (n + 7) & ~(uint64_t)7; }

// The counts must have been bounded first (names_counts_bounded), so that
// nothing here overflows.
inline NamesLayout names_layout(const NamesHeader& h) {
  NamesLayout l;
  l.names_at = sizeof(NamesHeader);
  l.starts_at = l.names_at + names_pad8(h.names_bytes);
  l.firsts_at = l.starts_at + names_pad8(4 * (h.name_count + 1));
  l.offsets_at = l.firsts_at + names_pad8(4 * (h.name_count + 1));
  l.spells_at = l.offsets_at + names_pad8(h.offset_width * h.line_count);
  l.shorts_at = l.spells_at + names_pad8((h.line_count + 7) / 8);
  l.buckets_at = l.shorts_at + names_pad8(sizeof(NamesShort) * h.short_count);
  l.postings_at = l.buckets_at + names_pad8(4 * ((1ull << h.bucket_bits) + 1));
  l.sums_at = l.postings_at + names_pad8(h.posting_bytes);
  l.blocks = (l.sums_at - sizeof(NamesHeader) + NAMES_BLOCK - 1) >> NAMES_BLOCK_SHIFT;
  l.file_len = l.sums_at + 8 * l.blocks;
  return l;
}

// The width of an offset in the names file of an index text this long.
inline uint32_t names_offset_width(uint64_t text_len) { return text_len > UINT32_MAX ? 8 : 4; }

// The key of a folded piece of up to two bytes.
inline uint32_t names_short_key(const unsigned char* s, size_t n) {
  return n == 0 ? 256u + 65536u : n == 1 ? s[0] : 256u + ((uint32_t)s[0] << 8 | s[1]);
}

// A name's spelling beside its folded bytes, so that two lines of one
// folded name are told apart without their bytes: a bit for each a to z
// letter in lower case. NAMES_SPELLING_UNTOLD where no mask tells it (a
// name over 31 bytes, or a line with a CR, whose order by its own bytes
// and by its entry's may differ): such a line's bit is always set.
enum : uint32_t { NAMES_SPELLING_UNTOLD = 0xFFFFFFFFu, NAMES_SPELLING_BYTES_MAX = 31 };
inline uint32_t names_spelling_mask(const char* comp, size_t n, bool cr) {
  if (cr || n > NAMES_SPELLING_BYTES_MAX) return NAMES_SPELLING_UNTOLD;
  uint32_t m = 0;
  for (size_t k = 0; k < n; k++)
    if (comp[k] >= 'a' && comp[k] <= 'z') m |= 1u << k;
  return m;
}

// The bucket of a folded three-byte piece.
inline uint32_t names_bucket(const unsigned char* s, uint32_t bits) {
  uint32_t v = (uint32_t)s[0] | (uint32_t)s[1] << 8 | (uint32_t)s[2] << 16;
  return (v * 0x9E3779B1u) >> (32 - bits);
}

// Four lanes, so that a block costs a few microseconds.
uint64_t names_checksum(const char* data, size_t len, uint64_t seed);

// The header's own sum, over the header as it is (its head_sum taken as 0)
// and the sums that follow the tables.
uint64_t names_head_sum(const NamesHeader& h, const char* sums, size_t sums_len);

// True when the header's counts are within what an index of its size
// allows, so that names_layout may be taken from them.
bool names_counts_bounded(const NamesHeader& h);

// Sums every block and the header of a names file again, as a forger
// would after changing its tables: how the tests and the fuzz target make
// files whose sums hold but whose contents lie. Nothing is done to a file
// whose header is out of bounds or whose size is not its layout's.
void names_reseal(char* file, size_t len);

#endif
