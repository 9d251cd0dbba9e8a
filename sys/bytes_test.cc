#include "sys/bytes.h"

#include <stdint.h>

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Growing past the capacity many times over keeps every byte, and a move
// leaves nothing behind to be freed twice.
TEST(BytesTest, GrowsKeepingItsBytesAndMovesWhole) {
  Bytes b;
  std::string want;
  for (int i = 0; i < 5000; i++) {
    std::string piece = std::to_string(i) + "\n";
    b.append(piece.data(), piece.size());
    b.push_back(',');
    want += piece + ",";
  }
  EXPECT_EQ(want, std::string(b.view()));
  size_t kept = b.size();
  b.resize(kept + 3);
  EXPECT_EQ(kept + 3, b.size());
  b.resize(kept);
  Bytes moved = std::move(b);
  EXPECT_EQ(want, std::string(moved.view()));
  EXPECT_EQ(nullptr, b.data());
  EXPECT_EQ(0u, b.size());
  Bytes other;
  other.push_back('x');
  other.swap(moved);
  EXPECT_EQ("x", std::string(moved.view()));
  EXPECT_EQ(want, std::string(other.view()));
}

// Room that cannot be had is a false result, and what is held stays.
TEST(BytesTest, RoomThatCannotBeHadIsRefusedKeepingTheBytes) {
  Bytes b;
  b.append("abc", 3);
  EXPECT_FALSE(b.try_reserve(SIZE_MAX - 1));
  EXPECT_EQ("abc", std::string(b.view()));
  ASSERT_TRUE(b.try_reserve(100));
  EXPECT_LE(103u, b.capacity());
  EXPECT_EQ("abc", std::string(b.view()));
}

}  // namespace
