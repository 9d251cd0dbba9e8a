#include "index/names_update.h"

#include <string.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "index/line_component.h"
#include "index/line_rules.h"
#include "index/name_table.h"
#include "index/names_file.h"
#include "match/name_key.h"
#include "match/text/ascii_fold.h"

#include "index/names_rebuild.h"
#include "index/names_write.h"
#include "sys/bytes.h"
#include "sys/mapped_file.h"

namespace {

struct Whole {
  const char* old_data;
  const MergeLayout* layout;
  LineSpan add;
  std::vector<NamesPiece>* pieces;
  bool ok;
};

// The new index's lines as the pieces the merge wrote them in.
void pieces_of_layout(void* ctx) {
  Whole* w = (Whole*)ctx;
  const MergeLayout* m = w->layout;
  std::vector<NamesPiece>& pieces = *w->pieces;
  pieces.reserve(m->runs.size() + m->added.size());
  size_t r = 0, a = 0;
  bool last_added = false;  // the last piece holds added lines only
  while (r < m->runs.size() || a < m->added.size()) {
    if (a == m->added.size() || (r < m->runs.size() && m->runs[r].new_at < m->added[a].new_at)) {
      const MergeRun& run = m->runs[r++];
      pieces.push_back(NamesPiece{w->old_data + run.old_at, run.old_end - run.old_at, run.new_at});
      last_added = false;
    } else {
      const Line l = w->add[m->added[a].add];
      uint64_t at = m->added[a++].new_at;
      NamesPiece* last = last_added ? &pieces.back() : nullptr;
      // Added lines that lie one after another both in memory and in the
      // file (a scan's, mostly) are one piece: a piece a line costs a pass each.
      if (last && last->data + last->len + 1 == l.text && last->at + last->len + 1 == at &&
          last->data[last->len] == '\n')
        last->len += 1 + l.len;
      else
        pieces.push_back(NamesPiece{l.text, l.len, at});
      last_added = true;
    }
  }
  w->ok = true;
}

const uint64_t GONE = UINT64_MAX;
// Carried over while the lines added are at most this part of the old ones.
enum : size_t { CARRY_ADDED_PART = 4 };

struct Opening {
  NamesFile* names;
  const char* target;
  const struct stat* st;
  bool ok;
};

void open_old(void* ctx) {
  Opening* o = (Opening*)ctx;
  o->ok = o->names->open_beside(o->target, *o->st);
}

bool open_names(NamesFile* names, const char* target, const struct stat& st) {
  Opening o = {names, target, &st, false};
  return run_map_guarded(open_old, &o) && o.ok;
}

// Where the old line at `at` went, or GONE; *run is where to look first
// (the run of the line before, as a name's lines come in file order).
uint64_t moved(const MergeLayout* m, uint64_t at, size_t* run) {
  const std::vector<MergeRun>& runs = m->runs;
  size_t r = *run;
  if (r >= runs.size() || at < runs[r].old_at || at >= runs[r].old_end) {
    auto past = std::upper_bound(runs.begin(), runs.end(), at,
                                 [](uint64_t v, const MergeRun& x) { return v < x.old_at; });
    if (past == runs.begin()) return GONE;
    r = (size_t)(past - runs.begin()) - 1;
    if (at >= runs[r].old_end) return GONE;
    *run = r;
  }
  return runs[r].new_at + (at - runs[r].old_at);
}

// The names file of the new index from the old one's names and offsets and
// where the merge put things, without reading a line but the added ones.
struct Carry {
  NamesFile* old;
  const MergeLayout* layout;
  LineSpan add;
  NamesImage* out;
  NamesBuilt built = NAMES_BUILD_FAILED;
  const char* old_data = nullptr;  // the old index the offsets are in
};

// True when the old line at `at` bears name i: a name whose bytes were
// changed under resealed sums would be carried over, and its lines lost to
// lookups of the name they bear. One line a name, in pages the merge has
// just read.
bool first_line_bears(NamesFile& old, uint32_t i, const char* data, uint64_t at) {
  uint64_t text = old.header().text_len;
  if (at >= text || (at > 0 && data[at - 1] != '\n')) return false;
  const char* lf = (const char*)memchr(data + at, '\n', text - at);
  size_t len = lf ? (size_t)(lf - (data + at)) : text - at;
  return old.line_is(i, data + at, len);
}

// The spelling mask of the index line at `text` (`len` bytes, no LF)
// filed under name i; false when it is no entry of that name.
bool line_spelling(NamesFile& old, uint32_t i, const char* text, size_t len, uint32_t* mask) {
  size_t n = index_entry_len(text, len);
  if (!n || (i != UINT32_MAX && !old.line_is(i, text, len))) return false;
  std::string_view comp = line_last_component(text, n);
  *mask = names_spelling_mask(comp.data(), comp.size(), n < len);
  return true;
}

// The old line at `at`, which the old names file's offsets have bounded.
std::string_view old_line(const NamesFile& old, const char* data, uint64_t at) {
  uint64_t text = old.header().text_len;
  const char* lf = (const char*)memchr(data + at, '\n', text - at);
  return std::string_view(data + at, lf ? (size_t)(lf - (data + at)) : text - at);
}

void carry_over(void* ctx) {
  Carry* c = (Carry*)ctx;
  NamesFile& old = *c->old;
  const MergeLayout* m = c->layout;
  uint32_t n = (uint32_t)old.header().name_count;
  // How many of every old name's lines stay, and where the first now is.
  // Where the others went is worked out again as they are written, so that
  // no table of every line is held.
  std::vector<std::string_view> names;
  std::vector<uint64_t> offsets, kept_first;
  std::vector<uint32_t> kept, old_count;
  names.reserve(n), kept.reserve(n), kept_first.reserve(n);
  size_t run = 0;
  for (uint32_t i = 0; i < n; i++) {
    std::string_view name;
    offsets.clear();
    if (!old.name(i, &name) || !old.offsets(i, &offsets) || offsets.empty() ||
        !first_line_bears(old, i, c->old_data, offsets[0]))
      return;
    names.push_back(name);
    uint32_t stay = 0;
    uint64_t first = GONE;
    for (uint64_t v : offsets) {
      uint64_t to = moved(m, v, &run);
      if (to == GONE) continue;
      if (!stay++) first = to;
    }
    kept.push_back(stay);
    kept_first.push_back(first);
    old_count.push_back((uint32_t)offsets.size());
  }
  // The added lines' names: old ones by number, new ones after them.
  Bytes fresh;
  std::vector<uint32_t> fresh_starts, added_name;
  std::vector<uint64_t> added_at;
  std::vector<Line> added_line;
  NameTable table;
  auto name_of = [&](uint32_t i) {
    if (i < n) return names[i];
    size_t f = i - n, end = f + 1 < fresh_starts.size() ? fresh_starts[f + 1] - 1 : fresh.size() - 1;
    return std::string_view(fresh.data() + fresh_starts[f], end - fresh_starts[f]);
  };
  if (!m->added.empty()) {
    for (uint32_t i = 0; i < n; i++) {
      uint32_t got;
      if (!table.place(names[i], name_hash(names[i]), i, name_of, &got)) return;
    }
  }
  char folded[INDEX_LINE_MAX];
  for (const MergeAdded& a : m->added) {
    const Line l = c->add[a.add];
    size_t len = index_entry_len(l.text, l.len);
    if (!len) continue;
    std::string_view comp = line_last_component(l.text, len);
    ascii_fold_copy(folded, comp.data(), comp.size());
    std::string_view f(folded, comp.size());
    uint32_t next = n + (uint32_t)fresh_starts.size(), got;
    if (!table.place(f, name_hash(f), next, name_of, &got)) return;
    if (got == next) {
      fresh_starts.push_back((uint32_t)fresh.size());
      fresh.append(f.data(), f.size());
      fresh.push_back('\n');
    }
    added_name.push_back(got);
    added_at.push_back((uint64_t)a.new_at);
    added_line.push_back(l);
  }
  // Each name's lines and its first; the names that keep a line numbered by
  // their first, as a build of the new index numbers them.
  size_t all = (size_t)n + fresh_starts.size();
  std::vector<uint32_t> count(all, 0), added_begin(all + 1, 0);
  std::vector<uint64_t> first(all, GONE), added_grouped;
  std::vector<Line> added_lines;
  for (uint32_t i = 0; i < n; i++) count[i] = kept[i], first[i] = kept_first[i];
  for (size_t k = 0; k < added_name.size(); k++) {
    uint32_t i = added_name[k];
    count[i]++, added_begin[i + 1]++;
    first[i] = std::min(first[i], added_at[k]);
  }
  for (size_t i = 0; i < all; i++) added_begin[i + 1] += added_begin[i];
  std::vector<uint32_t> place(added_begin.begin(), added_begin.end() - 1);
  added_grouped.resize(added_at.size());
  added_lines.resize(added_at.size());
  for (size_t k = 0; k < added_name.size(); k++) {
    uint32_t to = place[added_name[k]]++;
    added_grouped[to] = added_at[k];
    added_lines[to] = added_line[k];
  }
  std::vector<uint32_t> order;
  order.reserve(all);
  for (uint32_t i = 0; i < all; i++)
    if (count[i]) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return first[a] < first[b]; });
  NamesList list;
  size_t bytes = 0;
  for (uint32_t i : order) bytes += name_of(i).size() + 1;
  list.text.reserve(bytes), list.starts.reserve(order.size()), list.counts.reserve(order.size());
  for (uint32_t i : order) {
    std::string_view name = name_of(i);
    list.starts.push_back((uint32_t)list.text.size());
    list.text.append(name.data(), name.size());
    list.text.push_back('\n');
    list.counts.push_back(count[i]);
  }
  // Lines kept in line order, and lines added in it, stay in it.
  list.in_order = old.header().in_order == 1;
  bool spelled = true;  // every line's spelling read, where one had to be
  auto put = [&](char* to, uint32_t w, const uint32_t*, unsigned char* spells) {
    uint64_t k = 0;  // the line's place among all
    std::vector<uint32_t> places, seen;
    auto put_one = [&](uint64_t v) {
      if (w == 4) {
        uint32_t v32 = (uint32_t)v;
        memcpy(to, &v32, 4);
      } else {
        memcpy(to, &v, 8);
      }
      to += w;
      k++;
    };
    // Sets the line's bit when it is the first of its name spelled so.
    auto spell = [&](uint32_t mask) {
      bool fresh = mask == NAMES_SPELLING_UNTOLD || std::find(seen.begin(), seen.end(), mask) == seen.end();
      if (mask != NAMES_SPELLING_UNTOLD && fresh) seen.push_back(mask);
      if (fresh) names_spell_set(spells, k - 1);
    };
    size_t run = 0;
    for (uint32_t i : order) {
      size_t a = added_begin[i], a_end = added_begin[i + 1];
      offsets.clear();
      // Read and checked once already: the same offsets again.
      if (i < n) old.offsets(i, &offsets);
      // A name that neither gains nor loses a line keeps its bits; the
      // others' spellings are read from the lines.
      if (a == a_end && kept[i] == old_count[i]) {
        uint64_t from = k;
        places.clear();
        if (!old.spelled(i, &places)) spelled = false;
        for (uint64_t v : offsets) put_one(moved(m, v, &run));
        for (uint32_t p : places)
          if (p < k - from) names_spell_set(spells, from + p);
        continue;
      }
      seen.clear();
      auto put_added = [&]() {
        const Line& l = added_lines[a];
        uint32_t mask = 0;
        if (!line_spelling(old, UINT32_MAX, l.text, l.len, &mask)) spelled = false;
        put_one(added_grouped[a++]);
        spell(mask);
      };
      for (uint64_t v : offsets) {
        uint64_t now = moved(m, v, &run);
        if (now == GONE) continue;
        while (a < a_end && added_grouped[a] < now) put_added();
        std::string_view line = old_line(old, c->old_data, v);
        uint32_t mask = 0;
        if (!line_spelling(old, i, line.data(), line.size(), &mask)) spelled = false;
        put_one(now);
        spell(mask);
      }
      while (a < a_end) put_added();
    }
  };
  c->built = names_emit(list, m->new_len, put, c->out);
  if (!spelled) c->built = NAMES_BUILD_FAILED;
}

}  // namespace

void names_update_prepare(NamesUpdateJob* job, const char* target, const struct stat* old_st, const char* old_data,
                          const MergeLayout* layout, LineSpan add) {
  job->outcome = NAMES_NO_START;
  job->text_len = layout->new_len;
  if (layout->no_memory) return;
  // A change of a few lines (md, rd, a prune, the rescan of a subtree)
  // carries the old file over: a pass over its offsets rather than over
  // every line. A change that adds most lines anew (a whole scan) reads them.
  size_t most = names_build_here_max(layout->new_len);
  NamesFile old;
  if (old_st && open_names(&old, target, *old_st)) {
    const NamesHeader& h = old.header();
    if (h.name_count > most) {
      job->outcome = NAMES_LATER;
      return;
    }
    if (layout->added.size() * CARRY_ADDED_PART <= h.line_count) {
      Carry c = {&old, layout, add, &job->made};
      c.old_data = old_data;
      if (run_map_guarded(carry_over, &c) && c.built == NAMES_BUILT) {
        job->outcome = NAMES_UPDATED;
        return;
      }
      job->made = NamesImage();
    }
  }
  std::vector<NamesPiece> pieces;
  Whole w = {old_data, layout, add, &pieces, false};
  // The old index's pages are read here, and may be gone when another program cut it short.
  if (!run_map_guarded(pieces_of_layout, &w)) return;
  if (!w.ok) {
    job->outcome = NAMES_NONE;
    return;
  }
  NamesBuilt built = names_build(pieces, layout->new_len, &job->made, most);
  job->outcome = built == NAMES_BUILT ? NAMES_UPDATED : built == NAMES_TOO_MANY ? NAMES_LATER : NAMES_NO_START;
}

NamesUpdate names_update_finish(NamesUpdateJob* job, const char* target) {
  NamesUpdate outcome = job->outcome;
  if (outcome == NAMES_LATER) {
    // The old file goes at once: it names the index before the rename.
    names_file_store(target, job->text_len, &job->made);
    names_rebuild_after_write(target);
  } else if (outcome != NAMES_NO_START && !names_file_store(target, job->text_len, &job->made)) {
    outcome = NAMES_NONE;
  }
  job->made = NamesImage();
  return outcome;
}
