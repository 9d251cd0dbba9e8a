#include "index/sidecar_offers.h"

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "index/line_rules.h"
#include "index/name_pattern.h"
#include "index/names_file.h"
#include "index/names_lines.h"
#include "sys/bytes.h"
#include "match/candidate_list.h"
#include "sys/link_target.h"
#include "sys/mapped_file.h"
#include "sys/open_file.h"
#include "sys/path.h"

namespace {

// Past this many lines, read one by one, the parallel read of the whole
// index is the quicker way.
enum : uint64_t { OFFER_LINES_MAX = 8192 };

struct Offers {
  Candidates* c;
  int fd;
  const char* target;
  const struct stat* st;
  const EntryPattern* p;
  size_t most;
  std::deque<NamePattern> exacts;  // the key and the used names, each as an exact pattern (kept in place)
  NamesFile names;
  std::vector<std::pair<int, uint32_t>> picked;  // score, name
  std::vector<uint32_t> chosen;
  std::vector<std::vector<uint32_t>> spelled;  // of each chosen name, the places of its spellings' first lines
  std::vector<uint64_t> offsets;
  std::vector<LineAt> lines;
  Bytes text;
  NamesAnswer answer = NAMES_UNUSABLE;
};

// The names that can be offered, best first. They are visited in the
// order of their first lines, so once `most` of them score at most some
// bound, no later one scoring above it is wanted (only an equal or a used
// one, looked up apart); at a bound of 1, nothing later is.
bool pick(Offers* k) {
  std::vector<size_t> at_score(NO_MATCH + 1, 0);
  int bound = NO_MATCH;
  size_t within = 0;  // picked scoring at most the bound
  const EntryPattern* p = k->p;
  auto visit = [k, p, &at_score, &bound, &within](uint32_t i, std::string_view n) {
    int score = entry_score(p, n.data(), n.size());
    if (!entry_score_matches(score) || score > bound || !index_name_typeable(n.data(), n.size())) return true;
    k->picked.push_back({score, i});
    at_score[score]++;
    within++;
    while (bound > 0 && within - at_score[bound] >= k->most) within -= at_score[bound--];
    return bound > 1;
  };
  if (!k->names.each_holding(*p, visit)) return false;
  auto best = k->picked.begin() + (ptrdiff_t)std::min(k->most, k->picked.size());
  std::nth_element(k->picked.begin(), best, k->picked.end());
  for (auto it = k->picked.begin(); it != best; ++it) k->chosen.push_back(it->second);
  for (const NamePattern& q : k->exacts) {
    auto take = [k](uint32_t i, std::string_view) {
      k->chosen.push_back(i);
      return true;
    };
    if (!k->names.each_holding(*q.get(), take)) return false;
  }
  std::sort(k->chosen.begin(), k->chosen.end());
  k->chosen.erase(std::unique(k->chosen.begin(), k->chosen.end()), k->chosen.end());
  return true;
}

// Of each name only the first line of each of its spellings is read: in
// an index in line order that line is the spelling's least, the one the
// whole index's read would keep for it, so the offers come out the same.
NamesAnswer offer_through(Offers* k) {
  if (!k->names.header().in_order) return NAMES_PASSED;
  if (!pick(k)) return NAMES_UNUSABLE;
  uint64_t count = 0;
  k->spelled.resize(k->chosen.size());
  for (size_t j = 0; j < k->chosen.size(); j++) {
    if (!k->names.spelled(k->chosen[j], &k->spelled[j])) return NAMES_UNUSABLE;
    count += k->spelled[j].size();
  }
  if (count > OFFER_LINES_MAX) return NAMES_PASSED;
  for (size_t j = 0; j < k->chosen.size(); j++) {
    k->offsets.clear();
    if (!k->names.offsets_at(k->chosen[j], k->spelled[j], &k->offsets)) return NAMES_UNUSABLE;
    for (uint64_t at : k->offsets) k->lines.push_back(LineAt{at, k->chosen[j]});
  }
  std::sort(k->lines.begin(), k->lines.end());
  if (!names_read_lines(k->fd, &k->names, k->lines, &k->text)) return NAMES_UNUSABLE;
  return narrow_buffer(k->c, k->text.data(), k->text.size(), k->p) ? NAMES_ANSWERED : NAMES_PASSED;
}

// What a set given up may hold of it, gone, so the caller reads the index into it afresh.
void empty_set(Candidates* c) {
  c->items.clear();
  c->scores.clear();
  c->names = NameTable();
}

void offer(void* ctx) {
  Offers* k = (Offers*)ctx;
  k->answer = k->names.open_beside(k->target, *k->st) ? offer_through(k) : NAMES_UNUSABLE;
}

}  // namespace

NamesAnswer sidecar_offer_lines(Candidates* c, const char* index_path, const EntryPattern* p, const OfferWant& want,
                                int* existed) {
  // The index goes first, so that a set given up is emptied whole.
  if (c->over || !c->one_per_name || !c->items.empty() || (c->words && c->words->count()) || !p->key)
    return NAMES_PASSED;
  std::string target;
  if (!link_target(index_path, &target, NULL)) return NAMES_PASSED;
  Offers k = {c, -1, target.c_str(), NULL, p, want.most, {}, {}, {}, {}, {}, {}, {}, {}};
  // Made before the guarded part, which must own nothing of its own.
  std::vector<const char*> exact_names;
  if (!p->all) exact_names.push_back(p->key);
  // Only a used name that holds the key can be offered.
  for (const std::string& u : want.used)
    if (entry_score_matches(entry_score(p, u.data(), u.size()))) exact_names.push_back(u.c_str());
  for (const char* name : exact_names) {
    k.exacts.emplace_back(name, 1);
    if (!k.exacts.back().made()) {
      k.exacts.pop_back();
      break;
    }
  }
  NamesAnswer answer = NAMES_PASSED;
  struct stat st;
  UniqueFd fd;
  if (k.exacts.size() == exact_names.size()) {
    k.st = &st;
    fd = open_file(target.c_str(), FILE_READ_HERE, &st, NULL);
    k.fd = fd.get();
  }
  if (fd.valid()) {
    // A names file another program cuts short while it is mapped.
    if (!run_map_guarded(offer, &k)) k.answer = NAMES_UNUSABLE;
    fd.reset();
    answer = k.answer;
    if (answer != NAMES_ANSWERED) empty_set(c);
  }
  if (answer == NAMES_ANSWERED) *existed = 1;
  return answer;
}
