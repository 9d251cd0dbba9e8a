// Index lines at the sizes a scan and a merge meet: splitting, sorting with
// duplicates dropped, and joining a 1,000,000-line index, in no order and
// as a sorted index with a few lines added.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <benchmark/benchmark.h>

#include "index/lines.h"

// Builds `count` lines of pseudo-random paths, each with 2 to 6 parts below \home\mara. The seed
// is fixed, so runs are comparable, and a shorter index is the beginning of a longer one.
static std::string make_index(int count) {
  static const char* words[] = {"src", "lib", "docs", "build", "include", "share", "projects",
                                "invoices", "photos", "archive", "Music", "config", "cache"};
  std::string out;
  unsigned seed = 12345;
  for (int i = 0; i < count; i++) {
    out += "\\home\\mara";
    for (int d = 0; d < 2 + i % 5; d++) {
      // Unsigned arithmetic wraps, so the generator needs no range check; the higher bits pick the
      // word and the number.
      seed = seed * 1103515245u + 12345u;
      out += "\\";
      out += words[(seed >> 16) % 13];
      out += std::to_string((seed >> 8) % 1000);
    }
    out += "\n";
  }
  return out;
}

static const std::string& shuffled(void) {
  static std::string s = make_index(1000000);
  return s;
}

// Built on the first call and kept, so the sort that prepares it falls outside the timed loops.
static const std::string& sorted_plus_ten(void) {
  static std::string s;
  if (s.empty()) {
    LineList list = {};
    line_list_split(&list, shuffled().data(), shuffled().size());
    line_list_sort_unique(&list);
    s = line_list_join(&list);
    // make_index starts from its seed again, so these are the first ten lines of the shuffled
    // index: out of order at the end, and duplicates for the next sort to drop.
    s += make_index(10);
  }
  return s;
}

static void sort_once(benchmark::State& state, const std::string& data) {
  for (auto _ : state) {
    // Each pass splits into a new list, since the one before has already been sorted; splitting
    // and joining are timed along with the sort.
    LineList list = {};
    line_list_split(&list, data.data(), data.size());
    line_list_sort_unique(&list);
    std::string joined = line_list_join(&list);
    benchmark::DoNotOptimize(joined.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}

static void BM_SortShuffledIndex(benchmark::State& state) { sort_once(state, shuffled()); }
BENCHMARK(BM_SortShuffledIndex)->Unit(benchmark::kMillisecond);

static void BM_SortIndexWithLinesAdded(benchmark::State& state) { sort_once(state, sorted_plus_ten()); }
BENCHMARK(BM_SortIndexWithLinesAdded)->Unit(benchmark::kMillisecond);

static void BM_AtOrBelow(benchmark::State& state) {
  LineList list = {};
  line_list_split(&list, sorted_plus_ten().data(), sorted_plus_ten().size());
  // The plain text \home\mara\src1; sizeof counts its closing NUL, hence the - 1 in the call.
  const char dir[] = "\\home\\mara\\src1";
  for (auto _ : state) {
    size_t below = 0;
    for (size_t i = 0; i < list.size(); i++)
      below += line_at_or_below(list[i].text, list[i].len, dir, sizeof dir - 1);
    benchmark::DoNotOptimize(below);
  }
  // The list's own size is used, because dropped duplicates can leave fewer than 1,000,000 lines.
  state.SetItemsProcessed(state.iterations() * list.size());
}
BENCHMARK(BM_AtOrBelow)->Unit(benchmark::kMillisecond);
