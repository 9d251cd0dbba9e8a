// Completion's lines through the names file: the lines of only those names
// that can be among the best offers, so that a name held by a million
// others costs the thousand it offers, not a read of the whole index.
#ifndef VORLIX_INDEX_SIDECAR_OFFERS_H
#define VORLIX_INDEX_SIDECAR_OFFERS_H

#include <stddef.h>

#include <string>
#include <vector>

#include "index/narrow.h"
#include "index/sidecar_narrow.h"

struct OfferWant {
  size_t most;                    // the most offers made
  std::vector<std::string> used;  // the folded names of directories with uses, which go first
};

// Adds to `c` (one line a name kept, no words) every line of each name the
// pattern matches that can be among the best `want.most` offers in the
// completion's order: the name equal to the key, the used ones, and of the
// others the best by score, then by first line (the index is in line
// order, as every rewrite leaves it), each name's lines only the first of
// each spelling. Answers as sidecar_narrow does; it passes with words,
// which may leave any name without a line, for an index whose lines were
// out of order when its names file was made, and when those lines are
// more than a read of the whole index costs.
NamesAnswer sidecar_offer_lines(Candidates* c, const char* index_path, const EntryPattern* p, const OfferWant& want,
                                int* existed);

#endif
