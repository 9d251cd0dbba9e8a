#include "sys/path_walk.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "sys/dirs.h"
#include "sys/open_file.h"
#include "sys/temp_files.h"
#include "tests/scratch_dir.h"

namespace {

// The inode a walk reaches, or 0 when it fails (*code says why).
ino_t reached(const std::string& dir, int* code) {
  UniqueFd fd;
  SysError err = {0, NULL};
  *code = 0;
  if (!reach_dir(dir.c_str(), MakeDirs::kNo, &fd, &err)) return *code = err.code, 0;
  struct stat st;
  return fstat(fd.get(), &st) == 0 ? st.st_ino : 0;
}

ino_t inode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Links of ours anywhere in the path lead where the kernel would go: a
// relative one from the folder that holds it, .. after it from where it led.
TEST(PathWalkTest, FollowsLinksAsTheKernelDoes) {
  ScratchDir s("walk");
  std::string d = s.path;
  ASSERT_EQ(0, system(("mkdir -p '" + d + "/a/b/c' '" + d + "/x'").c_str()));
  ASSERT_EQ(0, symlink("a/b", (d + "/rel").c_str()));
  ASSERT_EQ(0, symlink((d + "/a").c_str(), (d + "/x/abs").c_str()));
  ASSERT_EQ(0, symlink("loop", (d + "/loop").c_str()));
  put_file(d + "/file", "");
  struct Case {
    std::string path;
    std::string lands;  // "" when it fails
    int code;
  } cases[] = {
      {d + "/rel/c", d + "/a/b/c", 0},
      {d + "/x/abs/b/", d + "/a/b", 0},
      {d + "/rel/..", d + "/a", 0},
      {d + "//a/./b", d + "/a/b", 0},
      {d + "/loop/a", "", ELOOP},
      {d + "/file/a", "", ENOTDIR},
      {d + "/none/a", "", ENOENT},
  };
  for (const Case& c : cases) {
    int code;
    ino_t ino = reached(c.path, &code);
    EXPECT_EQ(c.code, code) << c.path;
    if (!c.lands.empty()) {
      EXPECT_EQ(inode_of(c.lands), ino) << c.path;
    }
  }
}

// Another user's link in a shared folder, anywhere in the path: no open,
// make, temporary file, removal or rename of ours goes through it.
TEST(PathWalkTest, AnotherUsersLinkOnTheWayIsRefusedByEveryStep) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  struct passwd* pw = getpwnam("nobody");
  if (!pw) GTEST_SKIP() << "no user nobody";
  LinkRuleOff rule;
  if (!rule.off) GTEST_SKIP() << "cannot switch fs.protected_symlinks off";
  ScratchDir s("walk");
  std::string d = s.path, sub = d + "/sticky/sub", root = d + "/rootdata";
  ASSERT_EQ(0, system(("mkdir -p '" + d + "/sticky' '" + root + "'").c_str()));
  ASSERT_EQ(0, chmod((d + "/sticky").c_str(), 01777));
  ASSERT_EQ(0, symlink(root.c_str(), sub.c_str()));
  ASSERT_EQ(0, lchown(sub.c_str(), pw->pw_uid, (gid_t)-1));
  put_file(root + "/index", "\\a\n");
  put_file(root + "/.index.Left01", "");
  SysError err = {0, NULL};
  EXPECT_FALSE(open_file((sub + "/index").c_str(), FILE_READ_HERE, NULL, &err).valid());
  EXPECT_EQ(EACCES, err.code);
  EXPECT_STREQ("cannot follow the link", err.step);
  EXPECT_FALSE(open_file((sub + "/index.lock").c_str(), FILE_LOCK, NULL, &err).valid());
  EXPECT_EQ(0, make_dirs((sub + "/vorlix").c_str(), &err));
  std::string temp = sub + "/.index.XXXXXX";
  EXPECT_FALSE(open_new_temp(&temp, &err).valid());
  remove_left_temps((sub + "/index").c_str());
  EXPECT_EQ(0, rename_here((sub + "/index").c_str(), (sub + "/moved").c_str(), &err));
  EXPECT_EQ(0, remove_here((sub + "/index").c_str(), &err));
  EXPECT_EQ((std::vector<std::string>{".index.Left01", "index"}), names_in(root));
  // The same link of root's own is followed.
  ASSERT_EQ(0, lchown(sub.c_str(), 0, (gid_t)-1));
  EXPECT_TRUE(open_file((sub + "/index").c_str(), FILE_READ_HERE, NULL, &err).valid());
}

}  // namespace
