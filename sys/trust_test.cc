#include "sys/trust.h"

#include <gtest/gtest.h>

namespace {

TEST(TrustTest, LinksFollowedAsTheProtectedSymlinksRuleSays) {
  const uid_t me = 1000, other = 1001, owner = 1002;
  struct Case {
    const char* what;
    mode_t dir_mode;
    uid_t link_owner;
    int followed;
  } cases[] = {
      {"another's link in a sticky world-writable dir", 01777, other, 0},
      {"my own link there", 01777, me, 1},
      {"the dir owner's link there", 01777, owner, 1},
      {"another's link in a dir not sticky", 0777, other, 1},
      {"another's link in a sticky dir others cannot write", 01775, other, 1},
  };
  for (const Case& c : cases) {
    struct stat link = {}, dir = {};
    link.st_uid = c.link_owner;
    dir.st_uid = owner;
    dir.st_mode = S_IFDIR | c.dir_mode;
    EXPECT_EQ(c.followed, link_may_be_followed(&link, &dir, me)) << c.what;
  }
}

TEST(TrustTest, OnlyTheUserAndRootOwnFilesOfOurs) {
  EXPECT_EQ(1, owner_trusted(1000, 1000));
  EXPECT_EQ(1, owner_trusted(0, 1000));
  EXPECT_EQ(0, owner_trusted(1001, 1000));
  EXPECT_EQ(0, owner_trusted(1000, 0));
}

}  // namespace
