// Narrowing: the lines of an index (of any size) that the engine could
// match for a wanted name, each confirmed with the engine's own rule.
#ifndef VORLIX_INDEX_NARROW_H
#define VORLIX_INDEX_NARROW_H

#include <stddef.h>

#include <memory>
#include <vector>

#include "index/lines.h"
#include "index/words.h"
#include "index/name_table.h"
#include "match/entry.h"
#include "sys/error.h"

// Move-only: the lines point into the blocks it owns.
struct Candidates {
  Candidates() = default;
  explicit Candidates(size_t limit) : limit(limit) {}

  std::vector<Line> items;   // each a copy in `arena`, without its line end
  std::vector<int> scores;   // the engine's score of each
  size_t limit = 0;          // stop after this many (0: no limit)
  int over = 0;              // more than `limit` were found
  const PathWords* words = NULL;  // when set, only lines these words pass count
  std::vector<std::unique_ptr<char[]>> arena;  // blocks of ARENA_BLOCK bytes holding the copies
  size_t arena_used = 0;     // of the last block
  // Set by the owner for completion, which offers names: only the first
  // line (in the engine's order) of each distinct last component is kept,
  // so that a short name's thousands of lines are neither copied nor
  // sorted. Lines whose last component is empty are left out.
  int one_per_name = 0;
  NameTable names;  // the kept lines' last components, with one_per_name
  // The names file could not answer and should be made again (missing,
  // of another state of the index, damaged); set by the lookup.
  int names_unusable = 0;
};

// Adds the entries of the file at `path` that `pattern` matches. Only lines
// that are one whole engine entry, an absolute path with no CR or NUL and
// at most INDEX_LINE_MAX bytes, can be candidates. A missing file adds
// nothing and sets *existed to 0. Fails ("cannot read") when the file
// cannot be read or memory runs out.
int narrow_file(Candidates* c, const char* path, const EntryPattern* pattern, int* existed,
                SysError* err);
// Tests cut the file short once it is mapped (g_seams.narrow_mapped, sys/seams.h).
// The same over a buffer in memory.
int narrow_buffer(Candidates* c, const char* data, size_t len, const EntryPattern* pattern);

// Takes over what `from` found (its blocks too, so nothing is copied
// again), as far as c's words and limit let it; 0 when memory runs out.
int candidates_adopt(Candidates* c, Candidates* from);

// Puts the candidates in the engine's order (score, then bytes) and drops
// duplicates.
void candidates_rank(Candidates* c);

#endif
