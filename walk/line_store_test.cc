#include "walk/line_store.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Index order: by unsigned bytes, a leading part first.
bool index_less(const std::string& a, const std::string& b) {
  int c = memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  return c ? c < 0 : a.size() < b.size();
}

// Lines spread over `stores` stores unevenly (the first holds most), with
// bytes below the line feed and above 0x7f, and every fifth one taken back.
std::vector<std::string> fill(LineStore* stores, int count, int lines) {
  std::vector<std::string> kept;
  unsigned seed = 7;
  for (int i = 0; i < lines; i++) {
    seed = seed * 1103515245u + 12345u;
    std::string line = "\\d" + std::to_string(seed % 997);
    if (seed & 0x100) line += "\\\x01";
    if (seed & 0x200) line += "\\\xff" + std::to_string(i);
    int s = (seed >> 12) % 3 ? 0 : (int)((seed >> 16) % count);
    char* at = line_store_reserve(&stores[s], line.size() + 1);
    EXPECT_NE(nullptr, at);
    memcpy(at, line.data(), line.size());
    at[line.size()] = '\n';
    if (i % 5 == 4) {
      line_store_retract(at);
    } else {
      kept.push_back(line);
    }
  }
  std::sort(kept.begin(), kept.end(), index_less);
  return kept;
}

// Merging by one thread or by many, the lines come out in index order with
// the ones taken back left out; small merges and large ones (which are cut
// into parts merged at once) alike.
TEST(LineStore, SortedStoresMergeInIndexOrderByOneThreadOrMany) {
  for (int lines : {0, 1, 500, 200000}) {
    for (int threads : {1, 3, 8}) {
      LineStore stores[5];
      std::vector<std::string> expected = fill(stores, 5, lines);
      for (LineStore& s : stores) line_store_sort(&s);
      PagedLines out;
      std::vector<const char*> chunks;
      line_stores_merge(stores, 5, threads, &out, &chunks);
      std::vector<std::string> got;
      for (const Line& l : LineSpan(out.data(), chunks.data(), out.size())) got.push_back(std::string(l.text, l.len));
      EXPECT_TRUE(expected == got) << lines << " lines, " << threads << " threads";
    }
  }
}

}  // namespace
