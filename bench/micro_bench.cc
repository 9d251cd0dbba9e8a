// The matching core over a 10,000-line index: name keys, scores, the sort
// and loading the file; a chooser keystroke on as many entries.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "chooser/draw.h"
#include "chooser/navigation.h"
#include "chooser/state.h"
#include "match/load_index.h"
#include "match/name_key.h"
#include "match/order.h"
#include "match/score.h"
#include "screen/headless.h"
#include "screen/layer.h"
#include "screen/pc_keys.h"

// Fills the index to MAX_DIRS lines with 2 to 6 parts each below \home\mara. The seed is fixed, so
// each run of the program measures the same paths.
static std::vector<std::string> make_lines(void) {
  static const char* words[] = {"src", "lib", "docs", "build", "include", "share", "projects",
                                "invoices", "photos", "archive", "Music", "config", "cache"};
  std::vector<std::string> lines;
  unsigned seed = 12345;
  for (int i = 0; i < MAX_DIRS; i++) {
    std::string p = "\\home\\mara";
    int depth = 2 + i % 5;
    for (int d = 0; d < depth; d++) {
      seed = seed * 1103515245u + 12345u;
      p += "\\";
      p += words[(seed >> 16) % 13];
      // About half the parts get a number from 0 to 99, so plain names such as "docs" occur beside
      // "docs42".
      if ((seed >> 8) & 1) p += std::to_string((seed >> 20) % 100);
    }
    lines.push_back(p);
  }
  return lines;
}

// The lines live until the process ends and never change, which the benchmarks rely on: their
// Candidates hold bare pointers into these strings.
static const std::vector<std::string>& lines(void) {
  static std::vector<std::string> l = make_lines();
  return l;
}

static void BM_NameKeys(benchmark::State& state) {
  char key[LINE_BUF_SIZE];
  for (auto _ : state)
    for (const std::string& l : lines()) benchmark::DoNotOptimize(schnipp(key, l.c_str()));
  state.SetItemsProcessed(state.iterations() * MAX_DIRS);
}
BENCHMARK(BM_NameKeys);

// The keys are made before the loop, so only the scoring is timed. The pattern is in capitals
// because schnipp upper-cases a-z in the keys.
static void BM_Scores(benchmark::State& state) {
  std::vector<std::string> keys;
  char key[LINE_BUF_SIZE];
  for (const std::string& l : lines()) {
    schnipp(key, l.c_str());
    keys.push_back(key);
  }
  for (auto _ : state)
    for (const std::string& k : keys) benchmark::DoNotOptimize(compare_char_order(k.c_str(), "DOC", 0));
  state.SetItemsProcessed(state.iterations() * MAX_DIRS);
}
BENCHMARK(BM_Scores);

static void BM_Sort(benchmark::State& state) {
  std::vector<Candidate> base;
  char key[LINE_BUF_SIZE];
  for (const std::string& l : lines()) {
    schnipp(key, l.c_str());
    // "S" stands at different places in the names, first in SRC, fourth in DOCS, and is missing
    // from BUILD, so the sort meets varied scores as well as many ties.
    base.push_back({(char*)l.c_str(), compare_char_order(key, "S", 0)});
  }
  std::vector<Candidate> work;
  for (auto _ : state) {
    // Puts the unsorted order back, as qsort works in place and would otherwise get sorted input
    // from the second pass on. The copy is part of the measured time.
    work = base;
    qsort(work.data(), work.size(), sizeof(Candidate), qcmp);
  }
  state.SetItemsProcessed(state.iterations() * MAX_DIRS);
}
BENCHMARK(BM_Sort);

// Writes the lines to a temporary file once, then times a whole load in each pass: allocating the
// list, opening, reading and scoring, closing and freeing. The pattern is made once outside the
// loop and so is not counted.
static void BM_LoadIndex(benchmark::State& state) {
  char name[] = "/tmp/vorlix-bench-XXXXXX";
  int fd = mkstemp(name);
  for (const std::string& l : lines()) {
    std::string line = l + "\n";
    if (write(fd, line.data(), line.size()) < 0) abort();
  }
  close(fd);
  // Static storage keeps the stream off the stack; each pass opens and closes it again to read
  // from the start of the file.
  static TextStream s;
  CandidateList list;
  EntryPattern pattern;
  entry_pattern_make(&pattern, "DOC", 0);
  for (auto _ : state) {
    // The file has MAX_DIRS lines, so there is room even if every one of them matches.
    list.entries = (Candidate*)malloc(sizeof(Candidate) * MAX_DIRS);
    list.length = 0;
    text_stream_open(&s, name);
    load_index(&s, &pattern, &list);
    text_stream_close(&s);
    free_candidates(&list);
  }
  entry_pattern_free(&pattern);
  unlink(name);
  state.SetItemsProcessed(state.iterations() * MAX_DIRS);
}
BENCHMARK(BM_LoadIndex);

// One keystroke in vorlix's face of the chooser on 10,000 matching entries:
// the filter applied to every entry and the window drawn again, on a
// headless 80 x 25 screen. A typed character and a Backspace alternate, so
// each pass filters all entries twice; the figure is per keystroke.
static void BM_NativeKeystroke(benchmark::State& state) {
  // The vector owns the entries and lines() owns the paths, so this list must not go to
  // free_candidates as the one in BM_LoadIndex does.
  std::vector<Candidate> entries;
  for (const std::string& l : lines()) entries.push_back({(char*)l.c_str(), 1});
  CandidateList list = {entries.data(), (int)entries.size()};
  // The headless screen is chosen before the window layer starts, so the benchmark needs no
  // terminal.
  screen_use_headless(80, 25, NULL, 0, NULL);
  wm_init(2);
  ChooserState st;
  if (!chooser_setup(&st, &list, 80, 25, 1)) state.SkipWithError("no window");
  chooser_redraw(&st, &list);
  for (auto _ : state) {
    chooser_filter_key(&st, &list, '1');
    chooser_redraw(&st, &list);
    // Backspace takes the 1 away again, so each pass begins with the same empty filter.
    chooser_filter_key(&st, &list, PC_DEL);
    chooser_redraw(&st, &list);
  }
  state.SetItemsProcessed(state.iterations() * 2);
  // kIsRate divides the number of keys by the measured time and kInvert turns that over, giving
  // seconds per key: 1000 passes in 0.5 s are 4000 keys a second, or 0.00025 s each.
  state.counters["per_key_us"] = benchmark::Counter(state.iterations() * 2.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  chooser_release_state(&st);
  wm_exit();
}
BENCHMARK(BM_NativeKeystroke)->Unit(benchmark::kMicrosecond);

// The first keystroke after the list opened: the same, with the chooser's
// state fresh each time, so that the filter has its paths still to fold.
static void BM_NativeFirstKeystroke(benchmark::State& state) {
  std::vector<Candidate> entries;
  for (const std::string& l : lines()) entries.push_back({(char*)l.c_str(), 1});
  CandidateList list = {entries.data(), (int)entries.size()};
  screen_use_headless(80, 25, NULL, 0, NULL);
  wm_init(2);
  for (auto _ : state) {
    // The clock stands still while the state is made and released, so only the filter key is
    // timed. No window is set up and nothing is redrawn here, unlike in BM_NativeKeystroke.
    state.PauseTiming();
    ChooserState st;
    if (!chooser_init_native(&st, &list, 80, 25, TextStyle{1, 1})) state.SkipWithError("no memory");
    state.ResumeTiming();
    chooser_filter_key(&st, &list, '1');
    state.PauseTiming();
    chooser_release_state(&st);
    state.ResumeTiming();
  }
  wm_exit();
}
BENCHMARK(BM_NativeFirstKeystroke)->Unit(benchmark::kMicrosecond);

// The engine's own face: one Down and its redraw, for comparison.
static void BM_EngineKeystroke(benchmark::State& state) {
  std::vector<Candidate> entries;
  for (const std::string& l : lines()) entries.push_back({(char*)l.c_str(), 1});
  CandidateList list = {entries.data(), (int)entries.size()};
  screen_use_headless(80, 25, NULL, 0, NULL);
  wm_init(2);
  ChooserState st;
  // Without the last argument that BM_NativeKeystroke passes, the chooser comes up in the engine's
  // own face.
  if (!chooser_setup(&st, &list, 80, 25)) state.SkipWithError("no window");
  for (auto _ : state) {
    chooser_vertical_key(&st, SCAN_DOWN);
    chooser_redraw(&st, &list);
    // Up undoes the Down, so the highlight stays near the top however many passes are run, and
    // each pass counts as two keys.
    chooser_vertical_key(&st, SCAN_UP);
    chooser_redraw(&st, &list);
  }
  state.counters["per_key_us"] = benchmark::Counter(state.iterations() * 2.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  wm_exit();
}
BENCHMARK(BM_EngineKeystroke)->Unit(benchmark::kMicrosecond);
