// The use store as the commands keep it: the visits a fold takes, the
// directories /forget, rd and a lookup take out, the ranks /add sets, and
// the uses a lookup orders by.
#ifndef VORLIX_TOOL_USE_COUNTS_H
#define VORLIX_TOOL_USE_COUNTS_H

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

#include "index/lines.h"
#include "index/narrow.h"
#include "index/visits.h"
#include "tool/context.h"

// Adds the taken visits to the store: one use each, the latest time.
void uses_fold(Context* cx, const VisitsTaken* t);

// Takes the uses of the directories at or below `dirs` (index lines) out.
void uses_forget_below(Context* cx, const LineList& dirs);
// Takes the uses of exactly these directories out.
void uses_forget(Context* cx, const Line* lines, size_t count);

// An index line and the rank it is to have.
struct RankSet {
  std::string line;
  double rank;
};
// Sets each line's rank, replacing what the store had, and its last use to now.
void uses_set(Context* cx, const std::vector<RankSet>& ranks);

// The use scores of the candidates now, from the store and `visits` (the
// bytes of the visits file, not yet folded).
std::vector<double> uses_scores(Context* cx, const LineList& lines, std::string_view visits);

// The same for completion's offers, one line a name: the best score among
// the directories of its name that the words pass.
std::vector<double> uses_name_scores(Context* cx, const LineList& lines, const PathWords* words,
                                     std::string_view visits);

// The folded names of the directories with uses, from the store and the
// visits file (index/use_order.h: used_names).
std::vector<std::string> uses_names(Context* cx);

// The time a use is counted at: now.
long long uses_now();

#endif
