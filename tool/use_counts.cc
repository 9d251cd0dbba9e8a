/*
 * Applies a command's changes to the stored uses of directories, and turns that store together
 * with visits not yet folded into scores and names for a lookup. Writers pass a function over the
 * table to use_store_change, or to its marked variant for a fold; readers fetch the raw bytes
 * through read_store and hand them to the scoring functions. Both sides share cx->uses_refused:
 * the first failure is reported and sets it, after which writers return early and readers go on
 * with an empty store.
 */
#include "tool/use_counts.h"

#include <time.h>

#include <algorithm>

#include "index/use_order.h"
#include "index/use_store.h"
#include "tool/say.h"

long long uses_now() { return (long long)time(NULL); }

// Changes the store; a store not ours (or that cannot be written) costs
// the uses, never the command, and is named once.
static void change(Context* cx, const std::function<bool(UseTable&)>& fn) {
  if (cx->uses_refused || !context_paths(cx)) return;
  SysError err = {0, NULL};
  if (use_store_change(cx->uses.c_str(), fn, &err)) return;
  say_failure(&err, cx->uses.c_str(), "; the uses are not counted there");
  cx->uses_refused = 1;
}

void uses_fold(Context* cx, const VisitsTaken* t) {
  // With no asides taken this returns before opening the store, so the names marked there stay as
  // they are.
  if (t->asides.empty() || cx->uses_refused || !context_paths(cx)) return;
  SysError err = {0, NULL};
  // Uses and marks change in one call, so that a fold run again can tell from the marks which
  // asides are already in the table. With A and B marked, B and C taken and A busy: B adds
  // nothing, C is counted, and the new marks are B, C and A.
  bool ok = use_store_change_marked(cx->uses.c_str(), [t](UseTable& table, FoldMarks& counted) {
    FoldMarks marks;
    auto was_counted = [&counted](const std::string& name) {
      return std::find(counted.begin(), counted.end(), name) != counted.end();
    };
    for (const TakenAside& a : t->asides) {
      // Counted by a fold killed before the aside went: its index lines
      // come in again, its uses do not.
      if (!was_counted(a.name))
        visits_each(a.raw.data(), a.raw.size(), t->taken_at, [&table](std::string_view line, long long when) {
          DirUse& use = table[std::string(line)];
          use.rank += 1;
          // Visits need not come in order of time, so an older one must not move the last use
          // back.
          use.last = std::max(use.last, when);
        });
      marks.push_back(a.name);
    }
    // A busy aside was not taken this time, but a later fold may take it: its mark has to outlive
    // this one. Marks of names neither taken nor busy are dropped, which keeps the list from
    // growing.
    for (const std::string& name : t->busy)
      if (was_counted(name)) marks.push_back(name);
    counted = std::move(marks);
    return true;
  }, &err);
  if (ok) return;
  say_failure(&err, cx->uses.c_str(), "; the uses are not counted there");
  cx->uses_refused = 1;
}

void uses_forget_below(Context* cx, const LineList& dirs) {
  if (dirs.empty()) return;
  change(cx, [&dirs](UseTable& table) {
    size_t before = table.size();
    for (auto it = table.begin(); it != table.end();) {
      bool below = false;
      for (const Line& d : dirs)
        if ((below = line_at_or_below(it->first.data(), it->first.size(), d.text, d.len))) break;
      // erase gives the next valid iterator; stepping on from an erased one would be undefined.
      it = below ? table.erase(it) : std::next(it);
    }
    return table.size() != before;
  });
}

void uses_forget(Context* cx, const Line* lines, size_t count) {
  if (count == 0) return;
  change(cx, [lines, count](UseTable& table) {
    size_t before = table.size();
    // The key must match exactly, so the line is cut to the length line_without_cr gives. A line
    // without an entry erases nothing.
    for (size_t i = 0; i < count; i++) table.erase(std::string(lines[i].text, line_without_cr(lines[i].text, lines[i].len)));
    return table.size() != before;
  });
}

void uses_set(Context* cx, const std::vector<RankSet>& ranks) {
  if (ranks.empty()) return;
  long long now = uses_now();
  change(cx, [&ranks, now](UseTable& table) {
    for (const RankSet& r : ranks) {
      // A rank of zero or less takes the entry out instead of storing it.
      if (r.rank > 0)
        table[r.line] = DirUse{r.rank, now};
      else
        table.erase(r.line);
    }
    return true;
  });
}

// The store as it stands, or nothing (after saying why, once).
static Bytes read_store(Context* cx) {
  Bytes store;
  SysError err = {0, NULL};
  if (!cx->uses_refused && !use_store_read(cx->uses.c_str(), &store, &err)) {
    say_failure(&err, cx->uses.c_str(), "; the lookup goes on without the uses counted there");
    cx->uses_refused = 1;
  }
  return store;
}

std::vector<double> uses_name_scores(Context* cx, const LineList& lines, const PathWords* words,
                                     std::string_view visits) {
  if (lines.empty()) return {};
  Bytes store = read_store(cx);
  return name_scores(lines, words && words->count() ? words : nullptr, store.view(), visits, uses_now());
}

std::vector<std::string> uses_names(Context* cx) {
  Bytes store = read_store(cx);
  Bytes visits;
  SysError err = {0, NULL};
  // A visits file that cannot be read is named by the lookup that follows.
  if (cx->visits_refused || !read_file(cx->visits.c_str(), &visits, &err)) visits.clear();
  return used_names(store.view(), visits.view());
}

std::vector<double> uses_scores(Context* cx, const LineList& lines, std::string_view visits) {
  std::vector<double> scores(lines.size(), 0.0);
  if (lines.empty()) return scores;
  Bytes store = read_store(cx);
  long long now = uses_now();
  std::vector<DirUse> uses = uses_of(lines, store.view(), visits, now);
  // Scores stay parallel to `lines`, so uses_of must give no more entries than there are lines.
  // The same `now` serves both calls, and a directory without uses scores 0.
  for (size_t i = 0; i < uses.size(); i++) scores[i] = uses[i].rank > 0 ? use_score(uses[i], now) : 0;
  return scores;
}
