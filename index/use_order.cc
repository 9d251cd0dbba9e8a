/*
 * Joins the uses recorded in two texts, the store and the visits file, with index lines, and turns
 * them into scores and an order. Uses of the same line are first summed into one DirUse (ranks
 * added, the latest time kept), and only that sum is scored, so the weight for time applies to the
 * whole rank. The maps are keyed by views, so the texts must stay unchanged during a call.
 * order_by_use then takes one score per candidate and moves candidates and scores together.
 */
#include "index/use_order.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>

#include "index/line_component.h"
#include "index/name_table.h"
#include "index/visits.h"
#include "match/text/ascii_fold.h"

// A `last` later than `now` makes the age negative, which takes the first branch.
double use_score(DirUse use, long long now) {
  long long age = now - use.last;
  if (age < 3600) return use.rank * 4;
  if (age < 86400) return use.rank * 2;
  if (age < 7 * 86400) return use.rank / 2;
  return use.rank / 4;
}

std::vector<DirUse> uses_of(const LineList& lines, std::string_view store, std::string_view visits,
                            long long now) {
  std::vector<DirUse> uses(lines.size());
  if (lines.empty()) return uses;
  // Keyed by what was used, which is mostly far less than the candidates
  // of a short name (and nothing at all for a new user).
  std::unordered_map<std::string_view, DirUse> used;
  use_store_each(store.data(), store.size(), [&](std::string_view line, DirUse use) {
    DirUse& u = used[line];
    u.rank += use.rank;
    u.last = std::max(u.last, use.last);
  });
  visits_each(visits.data(), visits.size(), now, [&](std::string_view line, long long when) {
    DirUse& u = used[line];
    u.rank += 1;
    u.last = std::max(u.last, when);
  });
  if (used.empty()) return uses;
  for (size_t i = 0; i < lines.size(); i++) {
    auto it = used.find(std::string_view(lines[i].text, lines[i].len));
    if (it == used.end()) continue;
    // Copied out before the erase below, which ends the iterator.
    uses[i] = it->second;
    // A line that comes twice counts at its first place only.
    used.erase(it);
  }
  return uses;
}

std::vector<double> name_scores(const LineList& lines, const PathWords* words, std::string_view store,
                                std::string_view visits, long long now) {
  std::vector<double> best(lines.size(), 0.0);
  if (lines.empty()) return best;
  // The first of the lines with each name stands for it.
  auto name_of = [&lines](uint32_t i) { return line_last_component(lines[i].text, lines[i].len); };
  NameTable at;
  for (size_t i = 0; i < lines.size(); i++) {
    std::string_view name = name_of((uint32_t)i);
    uint32_t got;
    // Nothing has been scored yet, so a name that cannot be placed leaves every score at 0.
    if (!at.place(name, name_hash(name), (uint32_t)i, name_of, &got)) return best;
  }
  auto line_of = [&](std::string_view line, uint32_t* i) {
    std::string_view name = line_last_component(line.data(), line.size());
    return at.find(name, name_hash(name), name_of, i);
  };
  // A directory in the store and in the visits too: its uses add up first.
  std::unordered_map<std::string_view, DirUse> used;
  auto count = [&](std::string_view line, DirUse use) {
    uint32_t i;
    if (!line_of(line, &i)) return;
    if (words && !path_words_match(words, line.data(), line.size())) return;
    DirUse& u = used[line];
    u.rank += use.rank;
    u.last = std::max(u.last, use.last);
  };
  use_store_each(store.data(), store.size(), count);
  visits_each(visits.data(), visits.size(), now, [&](std::string_view line, long long when) { count(line, DirUse{1, when}); });
  for (const auto& u : used) {
    // Cannot miss: only lines that line_of found were put into `used`.
    uint32_t i = 0;
    line_of(u.first, &i);
    // Directories that share a name compete and do not add up: scores of 4 and 12 give 12.
    best[i] = std::max(best[i], use_score(u.second, now));
  }
  return best;
}

std::vector<std::string> used_names(std::string_view store, std::string_view visits) {
  std::vector<std::string> names;
  auto add = [&names](std::string_view line) {
    std::string n(line_last_component(line.data(), line.size()));
    // Folded before the sort, so names that differ only in ASCII case become equal neighbours and
    // one is kept.
    ascii_fold_copy(n.data(), n.data(), n.size());
    names.push_back(std::move(n));
  };
  use_store_each(store.data(), store.size(), [&add](std::string_view line, DirUse) { add(line); });
  // The 0 passed as the present time has no effect, as the times are dropped.
  visits_each(visits.data(), visits.size(), 0, [&add](std::string_view line, long long) { add(line); });
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void order_by_use(Candidates* c, std::vector<double>* scores) {
  size_t n = c->items.size();
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  const std::vector<double>& s = *scores;
  // Stable: among equal keys the engine's order stays.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    // An engine score of 0 marks the name equal to the one looked for; use decides only within
    // each of the two groups.
    bool equal_a = c->scores[a] == 0, equal_b = c->scores[b] == 0;
    if (equal_a != equal_b) return equal_a;
    return s[a] > s[b];
  });
  // Built aside, because `order` holds positions in the old arrays; all three must move by the
  // same permutation to stay in step.
  std::vector<Line> items(n);
  std::vector<int> engine(n);
  std::vector<double> sorted(n);
  for (size_t i = 0; i < n; i++) {
    items[i] = c->items[order[i]];
    engine[i] = c->scores[order[i]];
    sorted[i] = s[order[i]];
  }
  c->items.swap(items);
  c->scores.swap(engine);
  scores->swap(sorted);
}
