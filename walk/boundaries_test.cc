/*
 * Checks the sorted boundary list (which lines are boundaries, and which have one strictly below)
 * and how a mount table fills it. The boundary tests build a list by hand, sort it, since the
 * lookups are binary searches, and then query it from a table of cases. The mount tests feed type
 * names, table text and a path that does not exist to the functions of walk/mounts.h, and look at
 * the resulting list.
 */
#include "walk/boundaries.h"

#include <string.h>

#include <gtest/gtest.h>

#include "walk/mounts.h"

namespace {

void add(BoundaryList* list, const char* line, int kind) {
  boundary_add(list, line, strlen(line), kind);
}

struct BelowCase {
  const char* line;
  int below;
  int kind;
};

TEST(Boundaries, BelowAndKindByComponent) {
  BoundaryList list = {};
  add(&list, "\\a\\b", BOUNDARY_MOUNT);
  add(&list, "\\a-b\\c", BOUNDARY_MOUNT);
  add(&list, "\\ab\\c\\d", BOUNDARY_MOUNT);
  add(&list, "\\z]y\\w", BOUNDARY_MOUNT);
  // The same line again with the other kind, added after the mount. The sort puts BOUNDARY_ROOT
  // (1) before BOUNDARY_MOUNT (2) and keeps the first of equals, so five additions leave four
  // entries and this one wins.
  add(&list, "\\a\\b", BOUNDARY_ROOT);
  boundary_sort(&list);
  EXPECT_EQ(4u, list.size());
  const BelowCase cases[] = {
      {"\\", 1, BOUNDARY_NONE},
      {"\\a", 1, BOUNDARY_NONE},
      // A repeat that is both root and mount point is walked as a root.
      {"\\a\\b", 0, BOUNDARY_ROOT},
      {"\\a\\b\\x", 0, BOUNDARY_NONE},
      {"\\ab", 1, BOUNDARY_NONE},
      {"\\ab\\c", 1, BOUNDARY_NONE},
      {"\\ab\\c\\d", 0, BOUNDARY_MOUNT},
      // \a-b sorts before \a\ and \z]y after \z\ : neither is below.
      {"\\a-", 0, BOUNDARY_NONE},
      {"\\z", 0, BOUNDARY_NONE},
      {"\\z]y", 1, BOUNDARY_NONE},
      {"\\b", 0, BOUNDARY_NONE},
  };
  for (const BelowCase& c : cases) {
    EXPECT_EQ(c.below, boundary_below(&list, c.line, strlen(c.line))) << c.line;
    EXPECT_EQ(c.kind, boundary_kind(&list, c.line, strlen(c.line))) << c.line;
  }
}

TEST(Boundaries, EmptyListHasNothingBelow) {
  BoundaryList list = {};
  // With no entries the binary search returns the end of the list, which both lookups must check
  // before they read an entry.
  boundary_sort(&list);
  EXPECT_EQ(0, boundary_below(&list, "\\", 1));
  EXPECT_EQ(BOUNDARY_NONE, boundary_kind(&list, "\\", 1));
}

struct TypeCase {
  const char* type;
  int skipped;
};

TEST(Mounts, SkippedTypes) {
  // Near misses matter here: fuse.sshfs is skipped as a kind of fuse, while fusefs and proc2 show
  // that merely starting like a skipped type is not enough.
  const TypeCase cases[] = {
      {"proc", 1},    {"sysfs", 1},      {"cgroup2", 1}, {"devpts", 1}, {"nfs4", 1},  {"cifs", 1},
      {"fuse", 1},    {"fuse.sshfs", 1}, {"fuseblk", 1}, {"ext4", 0},   {"btrfs", 0}, {"tmpfs", 0},
      {"overlay", 0}, {"xfs", 0},        {"vfat", 0},    {"fusefs", 0}, {"proc2", 0},
  };
  for (const TypeCase& c : cases) EXPECT_EQ(c.skipped, mount_type_skipped(c.type)) << c.type;
}

TEST(Mounts, TableLinesGiveTheSkippedMountPoints) {
  char table[] =
      "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
      "28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
      // Optional fields before the dash.
      "40 28 0:40 / /mnt/net rw shared:7 master:2 - nfs4 srv:/export rw\n"
      "41 28 0:41 / /home/u/my\\040drive rw - fuse.sshfs u@h: rw\n"
      "42 28 0:42 / /home/u/ok rw - ext4 /dev/vdb rw\n"
      // A mount point no index line can carry is never reached anyway.
      "43 28 0:43 / /home/u/back\\134slash rw - proc proc rw\n"
      "garbage\n"
      "\n"
      "44 28 0:44 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw";
  BoundaryList list = {};
  // Five lines have a skipped type, and the one with \134 (an octal backslash) is dropped, which
  // leaves four. The garbage and empty lines do not make the call fail, and the last line counts
  // without a line end.
  ASSERT_EQ(1, mounts_add_skipped_from(&list, table));
  boundary_sort(&list);
  ASSERT_EQ(4u, list.size());
  // The order is the sorted one, not the table's. \040 is the octal escape of a space, and slashes
  // have become backslashes.
  EXPECT_EQ("\\home\\u\\my drive", list[0].line);
  EXPECT_EQ("\\mnt\\net", list[1].line);
  EXPECT_EQ("\\proc", list[2].line);
  EXPECT_EQ("\\sys\\fs\\cgroup", list[3].line);
  for (size_t i = 0; i < list.size(); i++) EXPECT_EQ(BOUNDARY_MOUNT, list[i].kind);
}

TEST(Mounts, UnreadableTableAddsNone) {
  BoundaryList list = {};
  // The call returns 1 here as well, so its result does not tell an unreadable table from one
  // without skipped mounts.
  EXPECT_EQ(1, mounts_add_skipped(&list, "/nonexistent-vorlix/mountinfo"));
  EXPECT_EQ(0u, list.size());
}

}  // namespace
