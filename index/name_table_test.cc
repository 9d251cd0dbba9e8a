/*
 * Checks that NameTable gives each distinct name one lasting number. Names plays the caller: it
 * keeps the strings and lends them to the table by number, so a name's number must equal its index
 * in held.
 */
#include "index/name_table.h"

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Names held as the callers hold them: outside the table, read by number.
struct Names {
  std::vector<std::string> held;
  NameTable table;

  uint32_t place(std::string_view name) {
    auto name_of = [this](uint32_t i) { return std::string_view(held[i]); };
    uint32_t at = UINT32_MAX;
    EXPECT_TRUE(table.place(name, name_hash(name), (uint32_t)held.size(), name_of, &at));
    // Only a new name gets the number held.size(); appending it now lets later probes read it.
    if (at == held.size()) held.emplace_back(name);
    return at;
  }

  bool find(std::string_view name, uint32_t* at) const {
    auto name_of = [this](uint32_t i) { return std::string_view(held[i]); };
    return table.find(name, name_hash(name), name_of, at);
  }
};

TEST(NameTable, EachNameOnceAndFoundAgain) {
  Names n;
  uint32_t at = 99;
  EXPECT_FALSE(n.find("src", &at));  // an empty table
  // A failed find leaves the caller's number as it was.
  EXPECT_EQ(99u, at);
  // The last two are 23 bytes long and differ only in the 7-byte tail after two 8-byte words.
  const char* names[] = {"src", "SRC", "", "src2", "longer than eight bytes", "longer than eight bytez"};
  for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(i, n.place(names[i])) << names[i];
  // Placing again returns the old numbers and adds nothing.
  for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(i, n.place(names[i])) << names[i];
  EXPECT_EQ(6u, n.table.size());
  for (uint32_t i = 0; i < 6; i++) {
    ASSERT_TRUE(n.find(names[i], &at)) << names[i];
    EXPECT_EQ(i, at) << names[i];
  }
  EXPECT_FALSE(n.find("sr", &at));
  EXPECT_FALSE(n.find("longer than eight byte", &at));
}

// Well past the first slots, so that it grows several times and keeps
// every number through each growth.
TEST(NameTable, KeepsEveryNameAsItGrows) {
  Names n;
  enum { COUNT = 5000 };
  // The 129th name outgrows 256 slots; 5000 names end in 16384, after six doublings.
  for (uint32_t i = 0; i < COUNT; i++) ASSERT_EQ(i, n.place("dir" + std::to_string(i)));
  EXPECT_EQ((size_t)COUNT, n.table.size());
  for (uint32_t i = 0; i < COUNT; i++) {
    uint32_t at = UINT32_MAX;
    ASSERT_TRUE(n.find("dir" + std::to_string(i), &at)) << i;
    EXPECT_EQ(i, at);
    EXPECT_EQ(i, n.place("dir" + std::to_string(i)));
    EXPECT_FALSE(n.find("dir" + std::to_string(i + COUNT), &at)) << i;
  }
}

}  // namespace
