#include "index/names_update.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "index/names_sidecar.h"
#include "match/name_key.h"
#include "sys/mapped_file.h"

namespace {

const uint64_t GONE = UINT64_MAX;

struct Added {
  uint32_t name;
  uint64_t at;
};

struct Update {
  const NamesSidecar* old;
  const std::vector<char>* raw;  // the old offsets as the old file keeps them
  const MergeLayout* layout;
  const Line* add;
  // Filled in by make_updated:
  std::vector<uint32_t> order;        // the names kept, as the new file numbers them
  std::vector<uint32_t> added_firsts;  // name i's added lines are added_at[added_firsts[i] ..]
  std::vector<uint64_t> added_at;
};

uint64_t old_offset(const Update* u, size_t k) {
  uint32_t w = u->old->head.offset_width;
  return names_sidecar_get(u->raw->data() + k * w, w);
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

// The names of the added lines that are entries: old names by number, new
// ones after them, folded in `fresh` (each with its LF). The few added
// names are looked for among the many old ones, not the other way round.
int name_added(const Update* u, std::vector<char>* fresh, std::vector<size_t>* fresh_starts,
               std::vector<Added>* out) {
  const NamesSidecarHeader& h = u->old->head;
  size_t room = 0;
  for (const MergeAdded& a : u->layout->added) room += u->add[a.add].len + 1;
  std::vector<char> folded;
  std::vector<size_t> folded_at;  // added line k's name is folded[folded_at[k] ..], GONE when none
  folded.reserve(room);
  folded_at.reserve(u->layout->added.size());
  std::unordered_map<std::string_view, uint32_t> number;  // added name -> its number, UINT32_MAX unknown
  for (const MergeAdded& a : u->layout->added) {
    const Line& l = u->add[a.add];
    size_t c, n;
    if (!names_sidecar_name_of(l.text, l.len, &c, &n)) {
      folded_at.push_back(GONE);
      continue;
    }
    folded_at.push_back(folded.size());
    for (size_t k = 0; k < n; k++) folded.push_back((char)fold_ascii_upper((unsigned char)l.text[c + k]));
    folded.push_back('\n');
    // `folded` never moves: its room was taken first.
    number.emplace(std::string_view(folded.data() + folded.size() - n - 1, n), UINT32_MAX);
  }
  if (number.empty()) return 1;
  for (uint32_t i = 0; i < h.name_count; i++) {
    size_t start, end;
    if (!names_sidecar_name(u->old, i, &start, &end)) return 0;
    auto found = number.find(std::string_view(u->old->names + start, end - start));
    if (found != number.end()) found->second = i;
  }
  fresh->reserve(room);
  out->reserve(u->layout->added.size());
  for (size_t k = 0; k < folded_at.size(); k++) {
    if (folded_at[k] == GONE) continue;
    const char* name = folded.data() + folded_at[k];
    size_t n = (size_t)((const char*)memchr(name, '\n', folded.size() - folded_at[k]) - name);
    uint32_t& i = number.find(std::string_view(name, n))->second;
    if (i == UINT32_MAX) {
      fresh_starts->push_back(fresh->size());
      i = (uint32_t)(h.name_count + fresh_starts->size() - 1);
      fresh->insert(fresh->end(), name, name + n + 1);
    }
    out->push_back(Added{i, u->layout->added[k].new_at});
  }
  return 1;
}

// Each kept name's lines in file order: the old ones that stay, moved, and
// the added ones, merged.
void put_offsets(void* ctx, char* to, uint32_t width) {
  const Update* u = (const Update*)ctx;
  const NamesSidecar* old = u->old;
  size_t run = 0;
  for (uint32_t i : u->order) {
    const uint64_t* a = u->added_at.data() + u->added_firsts[i];
    const uint64_t* a_end = u->added_at.data() + u->added_firsts[i + 1];
    if (i < old->head.name_count) {
      for (uint32_t k = old->firsts[i]; k < old->firsts[i + 1]; k++) {
        uint64_t at = moved(u->layout, old_offset(u, k), &run);
        if (at == GONE) continue;
        for (; a < a_end && *a < at; a++, to += width) names_sidecar_put(to, width, *a);
        names_sidecar_put(to, width, at);
        to += width;
      }
    }
    for (; a < a_end; a++, to += width) names_sidecar_put(to, width, *a);
  }
}

// The new file, not yet naming an index: every name that still has a line,
// in the order of its first line, as a whole build numbers them.
int make_updated(Update* u, Bytes* out) {
  const NamesSidecar* old = u->old;
  const NamesSidecarHeader& h = old->head;
  std::vector<char> fresh;
  std::vector<size_t> fresh_starts;
  std::vector<Added> added;
  if (!name_added(u, &fresh, &fresh_starts, &added)) return 0;
  size_t names = h.name_count + fresh_starts.size();
  std::vector<uint64_t> first;  // each name's first line's new offset
  std::vector<uint32_t> count;  // and its count of lines
  u->added_firsts.reserve(names + 1);
  first.assign(names, GONE);
  count.assign(names, 0);
  size_t run = 0;
  for (uint32_t i = 0; i < h.name_count; i++) {
    for (uint32_t k = old->firsts[i]; k < old->firsts[i + 1]; k++) {
      uint64_t at = moved(u->layout, old_offset(u, k), &run);
      if (at != GONE && !count[i]++) first[i] = at;
    }
  }
  // The added lines grouped by name, each group in file order: a counting sort.
  u->added_firsts.assign(names + 1, 0);
  for (const Added& a : added) {
    u->added_firsts[a.name + 1]++;
    if (a.at < first[a.name]) first[a.name] = a.at;
    count[a.name]++;
  }
  for (size_t i = 0; i < names; i++) u->added_firsts[i + 1] += u->added_firsts[i];
  std::vector<uint32_t> next(u->added_firsts.begin(), u->added_firsts.end() - 1);
  u->added_at.resize(added.size());
  for (const Added& a : added) u->added_at[next[a.name]++] = a.at;
  u->order.reserve(names);
  for (uint32_t i = 0; i < names; i++)
    if (count[i]) u->order.push_back(i);
  if (u->order.size() > NAMES_SIDECAR_NAMES_MAX) return 0;
  std::sort(u->order.begin(), u->order.end(), [&](uint32_t a, uint32_t b) { return first[a] < first[b]; });
  std::vector<char> name_text;
  std::vector<uint32_t> starts, firsts;
  name_text.reserve(h.names_bytes + fresh.size());
  starts.reserve(u->order.size());
  firsts.reserve(u->order.size() + 1);
  firsts.push_back(0);
  for (uint32_t i : u->order) {
    const char* text;
    size_t len;
    if (i < h.name_count) {
      size_t start, end;
      if (!names_sidecar_name(old, i, &start, &end)) return 0;
      text = old->names + start;
      len = end + 1 - start;  // with its LF
    } else {
      size_t f = i - h.name_count;
      text = fresh.data() + fresh_starts[f];
      len = (f + 1 < fresh_starts.size() ? fresh_starts[f + 1] : fresh.size()) - fresh_starts[f];
    }
    starts.push_back((uint32_t)name_text.size());
    name_text.insert(name_text.end(), text, text + len);
    firsts.push_back(firsts.back() + count[i]);
  }
  NamesTables t = {name_text.data(), name_text.size(), starts.data(), firsts.data(), u->order.size(),
                   firsts.back(), u->layout->new_len, put_offsets, u};
  return names_sidecar_emit(&t, NULL, out);
}

struct Made {
  Bytes* made;
};

// The file made ahead, taken over and named after the index as it now stands.
int take_made(const struct stat* st, Bytes* out, void* ctx) {
  Bytes* made = ((Made*)ctx)->made;
  if (!made->data) return 0;  // none could be made: the old one goes
  bytes_free(out);
  *out = *made;
  *made = Bytes{NULL, 0, 0};
  return names_sidecar_stamp(out, st);
}

struct Whole {
  const char* old_data;
  const MergeLayout* layout;
  const Line* add;
  Bytes* out;
  int ok;
};

// The new index's lines as the pieces the merge wrote them in.
void build_from_layout(void* ctx) {
  Whole* w = (Whole*)ctx;
  const MergeLayout* m = w->layout;
  std::vector<NamesPiece> pieces;
  pieces.reserve(m->runs.size() + m->added.size());
  size_t r = 0, a = 0;
  int last_added = 0;  // the last piece holds added lines only
  while (r < m->runs.size() || a < m->added.size()) {
    if (a == m->added.size() || (r < m->runs.size() && m->runs[r].new_at < m->added[a].new_at)) {
      const MergeRun& run = m->runs[r++];
      pieces.push_back(NamesPiece{w->old_data + run.old_at, run.old_end - run.old_at, run.new_at});
      last_added = 0;
    } else {
      const Line& l = w->add[m->added[a].add];
      uint64_t at = m->added[a++].new_at;
      NamesPiece* last = last_added ? &pieces.back() : NULL;
      // Added lines that lie one after another both in memory and in the
      // file (a scan's, mostly) are one piece: a piece a line costs a pass each.
      if (last && last->data + last->len + 1 == l.text && last->at + last->len + 1 == at &&
          last->data[last->len] == '\n')
        last->len += 1 + l.len;
      else
        pieces.push_back(NamesPiece{l.text, l.len, at});
      last_added = 1;
    }
  }
  w->ok = names_sidecar_build_pieces(pieces.data(), pieces.size(), m->new_len, w->out);
}

}  // namespace

void names_update_prepare(NamesUpdateJob* job, const char* target, const struct stat* old_st,
                          const char* old_data, const MergeLayout* layout, const Line* add) {
  job->outcome = NAMES_NO_START;
  job->text_len = layout->new_len;
  if (layout->no_memory) return;
  NamesSidecar old;
  std::vector<char> raw;
  if (old_st && names_sidecar_open(&old, target, old_st) && names_sidecar_all_offsets(&old, &raw)) {
    Update u = {&old, &raw, layout, add, {}, {}, {}};
    job->outcome = make_updated(&u, &job->made) ? NAMES_UPDATED : NAMES_NONE;
  } else {
    // No file to start from: one built from the lines as they were written.
    Whole w = {old_data, layout, add, &job->made, 0};
    if (run_map_guarded(build_from_layout, &w)) job->outcome = w.ok ? NAMES_UPDATED : NAMES_NONE;
  }
  if (job->outcome != NAMES_UPDATED) bytes_free(&job->made);
  names_sidecar_close(&old);
}

NamesUpdate names_update_finish(NamesUpdateJob* job, const char* target) {
  NamesUpdate outcome = job->outcome;
  if (outcome != NAMES_NO_START) {
    Made m = {&job->made};
    if (!names_sidecar_store(target, job->text_len, take_made, &m)) outcome = NAMES_NONE;
  }
  bytes_free(&job->made);
  return outcome;
}

NamesUpdate names_sidecar_update(const char* target, const struct stat* old_st, const char* old_data,
                                 const MergeLayout* layout, const Line* add) {
  NamesUpdateJob job;
  names_update_prepare(&job, target, old_st, old_data, layout, add);
  return names_update_finish(&job, target);
}
