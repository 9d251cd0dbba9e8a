// Narrowing the index through its names file: only the lines of the names
// the pattern matches are read, and the candidates are those the whole
// index would give.
#ifndef VORLIX_INDEX_SIDECAR_NARROW_H
#define VORLIX_INDEX_SIDECAR_NARROW_H

#include "index/narrow.h"

// Adds the candidates of the index at `index_path` as narrow_file would,
// through the names file beside it, and sets *existed. When more than the
// set's limit would be found, only `over` is set: such a set is never
// shown. Returns 0, with the set as it was and nothing said, whenever the
// names file cannot answer (missing, not ours, damaged, of another index
// or state of it) or reading the whole index is the quicker way; the
// caller then narrows the index itself.
int sidecar_narrow(Candidates* c, const char* index_path, const EntryPattern* pattern, int* existed);

#endif
