#include "sys/open_file.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sys/dirs.h"
#include "tests/scratch_dir.h"

namespace {

class OpenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = scratch_dir_make("open");
    ASSERT_NE("", dir);
  }
  void TearDown() override { scratch_dir_remove(dir); }
  std::string at(const std::string& name) { return dir + "/" + name; }
  // Opens as `use`; the errno value of the refusal, 0 when it opened.
  int refusal(const std::string& path, FileUse use) {
    SysError err = {0, NULL};
    return open_file(path.c_str(), use, NULL, &err).valid() ? 0 : err.code;
  }
  std::string dir;
};

const FileUse kEveryUse[] = {FILE_READ, FILE_READ_HERE, FILE_APPEND, FILE_LOCK};

// The other end is held open, so that an open that would take the FIFO
// returns at once rather than hang the test.
TEST_F(OpenFileTest, FifoOrDeviceIsRefusedAtOnce) {
  ASSERT_EQ(0, mkfifo(at("fifo").c_str(), 0600));
  UniqueFd other_end(open(at("fifo").c_str(), O_RDWR | O_NONBLOCK));
  ASSERT_TRUE(other_end.valid());
  for (FileUse use : kEveryUse) {
    EXPECT_EQ(EINVAL, refusal(at("fifo"), use)) << "FIFO, use " << use;
    EXPECT_EQ(EINVAL, refusal("/dev/null", use == FILE_READ ? FILE_READ : FILE_READ_HERE)) << use;
  }
  other_end.reset();
  // Nobody at the other end: opening for writing must not wait either.
  EXPECT_EQ(EINVAL, refusal(at("fifo"), FILE_APPEND));
}

TEST_F(OpenFileTest, RegularFileOpensBlocking) {
  put_file(at("index"), "\\a\n");
  for (FileUse use : kEveryUse) {
    SysError err = {0, NULL};
    UniqueFd fd = open_file(at("index").c_str(), use, NULL, &err);
    ASSERT_TRUE(fd.valid()) << use;
    EXPECT_EQ(0, fcntl(fd.get(), F_GETFL) & O_NONBLOCK) << use;
  }
}

TEST_F(OpenFileTest, SymlinkIsFollowedOnlyWhenReadingThroughIt) {
  put_file(at("real"), "\\a\n");
  ASSERT_EQ(0, symlink("real", at("link").c_str()));
  EXPECT_EQ(0, refusal(at("link"), FILE_READ));
  for (FileUse use : {FILE_READ_HERE, FILE_APPEND, FILE_LOCK})
    EXPECT_EQ(ELOOP, refusal(at("link"), use)) << use;
  EXPECT_EQ("\\a\n", file_bytes(at("real")));
}

// Needs root, to give files away.
class ForeignFileTest : public OpenFileTest {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    OpenFileTest::SetUp();
    struct passwd* pw = getpwnam("nobody");
    if (!pw) GTEST_SKIP() << "no user nobody";
    other = pw->pw_uid;
  }
  uid_t other = 0;
};

TEST_F(ForeignFileTest, AnotherUsersFileOrDirectoryIsRefused) {
  put_file(at("theirs"), "\\a\n");
  ASSERT_EQ(0, chown(at("theirs").c_str(), other, (gid_t)-1));
  ASSERT_EQ(0, mkdir(at("their-dir").c_str(), 0700));
  put_file(at("their-dir/index"), "\\a\n");
  ASSERT_EQ(0, chown(at("their-dir").c_str(), other, (gid_t)-1));
  for (FileUse use : kEveryUse) {
    EXPECT_EQ(EACCES, refusal(at("theirs"), use)) << use;
    EXPECT_EQ(EACCES, refusal(at("their-dir/index"), use)) << use;
  }
  put_file(at("mine"), "");
  EXPECT_EQ(0, refusal(at("mine"), FILE_APPEND));
}

TEST_F(ForeignFileTest, LinkInASharedFolderIsFollowedAsTheKernelRuleSays) {
  // A sticky folder everyone may write, as /tmp is.
  ASSERT_EQ(0, chmod(dir.c_str(), 01777));
  put_file(at("secret"), "\\secret\n");
  ASSERT_EQ(0, symlink("secret", at("planted").c_str()));
  ASSERT_EQ(0, lchown(at("planted").c_str(), other, (gid_t)-1));
  ASSERT_EQ(0, symlink("secret", at("mine").c_str()));
  SysError err = {0, NULL};
  EXPECT_FALSE(open_file(at("planted").c_str(), FILE_READ, NULL, &err).valid());
  EXPECT_EQ(EACCES, err.code);
  EXPECT_STREQ("cannot follow the link", err.step);
  EXPECT_EQ(0, refusal(at("mine"), FILE_READ));
}

// The link is another user's, in a directory of theirs inside a shared
// one: the kernel's rule would follow it, to a file of root's.
TEST_F(ForeignFileTest, LinkInAnotherUsersDirectoryIsNotFollowed) {
  ASSERT_EQ(0, mkdir(at("shared").c_str(), 01777));
  ASSERT_EQ(0, chmod(at("shared").c_str(), 01777));
  ASSERT_EQ(0, mkdir(at("shared/theirs").c_str(), 0755));
  ASSERT_EQ(0, chown(at("shared/theirs").c_str(), other, (gid_t)-1));
  put_file(at("secret"), "\\secret\n");
  ASSERT_EQ(0, symlink(at("secret").c_str(), at("shared/theirs/idx").c_str()));
  ASSERT_EQ(0, lchown(at("shared/theirs/idx").c_str(), other, (gid_t)-1));
  SysError err = {0, NULL};
  EXPECT_FALSE(open_file(at("shared/theirs/idx").c_str(), FILE_READ, NULL, &err).valid());
  EXPECT_EQ(EACCES, err.code);
  EXPECT_STREQ("will not follow a link in another user's directory", err.step);
}

// Refused before anything is made there: no lock or visits file of ours,
// no directory, is left behind in another user's directory.
TEST_F(ForeignFileTest, NothingIsMadeInAnotherUsersDirectory) {
  std::string theirs = at("theirs");
  ASSERT_EQ(0, mkdir(theirs.c_str(), 0755));
  ASSERT_EQ(0, chown(theirs.c_str(), other, (gid_t)-1));
  for (FileUse use : {FILE_APPEND, FILE_LOCK})
    EXPECT_EQ(EACCES, refusal(theirs + "/index.lock", use)) << use;
  std::string deeper = theirs + "/vorlix/data";
  SysError err = {0, NULL};
  EXPECT_EQ(0, make_dirs(&deeper[0], &err));
  EXPECT_EQ(EACCES, err.code);
  EXPECT_EQ(std::vector<std::string>{}, names_in(theirs));
}

}  // namespace
