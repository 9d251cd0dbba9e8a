// The order of a lookup: names equal to the one looked for first, then the
// directories used most and most lately, then the engine's own order.
#ifndef VORLIX_INDEX_USE_ORDER_H
#define VORLIX_INDEX_USE_ORDER_H

#include <string>
#include <string_view>
#include <vector>

#include "index/lines.h"
#include "index/narrow.h"
#include "index/use_store.h"

// A directory's rank weighed by how lately it was used: x4 within the
// hour, x2 within the day, x0.5 within the week, x0.25 before. 0 unused.
double use_score(DirUse use, long long now);

// The uses of each of `lines`, from the store's bytes and the visits file's
// (the visits not yet folded into the store, each one more use).
std::vector<DirUse> uses_of(const LineList& lines, std::string_view store, std::string_view visits,
                            long long now);

// For completion, which offers names: for each of `lines` (one a name),
// the best use score among the directories of its last component that
// `words` (NULL: none) pass.
std::vector<double> name_scores(const LineList& lines, const PathWords* words, std::string_view store,
                                std::string_view visits, long long now);

// The last components, a to z upper-cased as the engine folds them, of the
// directories the store and the visits count uses of, each once: the names
// completion may put before any other.
std::vector<std::string> used_names(std::string_view store, std::string_view visits);

// Puts the candidates, which stand in the engine's order, in the lookup's
// order, and `scores` (their use scores, one each) with them.
void order_by_use(Candidates* c, std::vector<double>* scores);

#endif
