// Narrowing the index through its names file: only the lines of the names
// the pattern matches are read, and the candidates are those the whole
// index would give.
#ifndef VORLIX_INDEX_SIDECAR_NARROW_H
#define VORLIX_INDEX_SIDECAR_NARROW_H

#include "index/narrow.h"

enum NamesAnswer {
  NAMES_ANSWERED,  // the candidates are added, *existed set
  NAMES_PASSED,    // reading the whole index is the quicker way, or there is no index
  NAMES_UNUSABLE,  // missing, not ours, damaged, or of another index or state of it
};

// Adds the candidates of the index at `index_path` as narrow_file would,
// through the names file beside it. When more than the set's limit would
// be found, only `over` is set: such a set is never shown. Unless it
// answers, the set is as it was and nothing is said; the caller then
// narrows the index itself (and, when the file is unusable, has it made
// again: index/names_rebuild.h).
NamesAnswer sidecar_narrow(Candidates* c, const char* index_path, const EntryPattern* pattern, int* existed);

#endif
