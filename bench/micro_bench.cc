// The matching core over a 10,000-line index: name keys, scores, the sort
// and loading the file.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "match/load_index.h"
#include "match/name_key.h"
#include "match/order.h"
#include "match/score.h"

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
      if ((seed >> 8) & 1) p += std::to_string((seed >> 20) % 100);
    }
    lines.push_back(p);
  }
  return lines;
}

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
    base.push_back({(char*)l.c_str(), compare_char_order(key, "S", 0)});
  }
  std::vector<Candidate> work;
  for (auto _ : state) {
    work = base;
    qsort(work.data(), work.size(), sizeof(Candidate), qcmp);
  }
  state.SetItemsProcessed(state.iterations() * MAX_DIRS);
}
BENCHMARK(BM_Sort);

static void BM_LoadIndex(benchmark::State& state) {
  char name[] = "/tmp/vorlix-bench-XXXXXX";
  int fd = mkstemp(name);
  for (const std::string& l : lines()) {
    std::string line = l + "\n";
    if (write(fd, line.data(), line.size()) < 0) abort();
  }
  close(fd);
  static TextStream s;
  CandidateList list;
  EntryPattern pattern;
  entry_pattern_make(&pattern, "DOC", 0);
  for (auto _ : state) {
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
