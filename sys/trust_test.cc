/*
 * Checks the ownership rules on stat structures filled in by hand, which works because the
 * functions tested compare only ids and mode bits. No files, other users or root rights are
 * needed. The first table covers the sticky-directory rule alone, the second the stricter
 * link_refusal with its messages, and the last test the owner rule both the directory and the link
 * go through.
 */
#include "sys/trust.h"

#include <gtest/gtest.h>

namespace {

TEST(TrustTest, LinksFollowedAsTheProtectedSymlinksRuleSays) {
  // Three different ids, so that a match with the user and one with the directory's owner are told
  // apart.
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

// A link another user could have pointed anywhere is not followed: one of
// theirs, or one in a directory of theirs, though the kernel's rule allows
// it (a directory of theirs inside a shared one, say).
TEST(TrustTest, LinksOfAnotherUserOrInTheirDirectoryAreRefused) {
  const uid_t me = 1000, other = 1001;
  // The messages also show which check refused. Another's link in a root-owned 01777 directory
  // fails the sticky rule before its owner is looked at; in my 0775 directory that rule passes and
  // the owner check refuses it.
  struct Case {
    const char* what;
    mode_t dir_mode;
    uid_t dir_owner, link_owner;
    const char* refusal;
  } cases[] = {
      {"my link in my dir", 0700, me, me, NULL},
      {"root's link in root's dir", 0755, 0, 0, NULL},
      {"my link in a root-owned shared dir", 01777, 0, me, NULL},
      {"another's link in their own dir", 0755, other, other,
       "will not follow a link in another user's directory"},
      {"my link in another's dir", 0755, other, me, "will not follow a link in another user's directory"},
      {"another's link in my dir", 0775, me, other, "will not follow another user's link"},
      {"another's link in a root-owned shared dir", 01777, 0, other, "cannot follow the link"},
  };
  for (const Case& c : cases) {
    struct stat link = {}, dir = {};
    link.st_uid = c.link_owner;
    dir.st_uid = c.dir_owner;
    dir.st_mode = S_IFDIR | c.dir_mode;
    const char* got = link_refusal(&link, &dir, me);
    // NULL means the link may be followed; it is compared apart so that a failure can print the
    // unexpected message.
    if (c.refusal)
      EXPECT_STREQ(c.refusal, got) << c.what;
    else
      EXPECT_EQ(nullptr, got) << c.what << ": " << got;
  }
}

// The rule is not mutual: a user accepts root's files, but with root as `me` a file of user 1000
// is refused.
TEST(TrustTest, OnlyTheUserAndRootOwnFilesOfOurs) {
  EXPECT_EQ(1, owner_trusted(1000, 1000));
  EXPECT_EQ(1, owner_trusted(0, 1000));
  EXPECT_EQ(0, owner_trusted(1001, 1000));
  EXPECT_EQ(0, owner_trusted(1000, 0));
}

}  // namespace
