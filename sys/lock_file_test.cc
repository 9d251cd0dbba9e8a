#include "sys/lock_file.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "sys/seams.h"
#include "tests/scratch_dir.h"

namespace {

class LockTakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = scratch_dir_make("lock");
    ASSERT_NE("", dir);
    path = dir + "/index.lock";
    holder.reset(open(path.c_str(), O_RDWR | O_CREAT, 0600));
    ASSERT_EQ(0, flock(holder.get(), LOCK_EX));
    taker.reset(open(path.c_str(), O_RDWR));
    ASSERT_TRUE(taker.valid());
  }
  void TearDown() override {
    taker.reset();
    holder.reset();
    scratch_dir_remove(dir);
  }
  std::string dir, path;
  UniqueFd holder, taker;
};

TEST_F(LockTakeTest, AtOnceGivesUpWhileAnotherHoldsIt) {
  for (int shared : {0, 1}) {
    SysError err = {0, NULL};
    EXPECT_EQ(0, lock_take(taker.get(), shared, kLockAtOnce, &err)) << shared;
    EXPECT_EQ(EWOULDBLOCK, err.code) << shared;
    EXPECT_STREQ("cannot lock", err.step) << shared;
  }
}

// A wait that a flag may end: it ends when the flag is set, or takes the
// lock once the holder lets go.
TEST_F(LockTakeTest, AWaitEndsByTheStopFlagOrWithTheLock) {
  volatile sig_atomic_t stop = 0;
  std::thread setter([&] {
    usleep(30 * 1000);
    stop = 1;
  });
  SysError err = {0, NULL};
  EXPECT_EQ(0, lock_take(taker.get(), 0, LockWait{0, &stop}, &err));
  setter.join();
  EXPECT_EQ(EINTR, err.code);

  stop = 0;
  std::thread releaser([&] {
    usleep(30 * 1000);
    holder.reset();
  });
  EXPECT_EQ(1, lock_take(taker.get(), 0, LockWait{0, &stop}, &err));
  releaser.join();
}

// A holder that never lets go: the wait gives up, and the lock file's
// name is in what the caller will say.
TEST_F(LockTakeTest, AWaitGivesUpAfterTheLimitNamingTheLockFile) {
  g_seams.lock_wait_limit_ms = 50;
  for (LockWait wait : {kLockWait, LockWait{0, NULL}}) {
    SysError err = {0, NULL};
    EXPECT_EQ(0, lock_take(taker.get(), 0, wait, &err));
    EXPECT_EQ(EWOULDBLOCK, err.code);
  }
  // Two waits that gave up: each error keeps the name of its own lock
  // file, a copy of it too, while the other is made.
  std::string other = dir + "/other.lock";
  UniqueFd other_holder(open(other.c_str(), O_RDWR | O_CREAT, 0600));
  ASSERT_EQ(0, flock(other_holder.get(), LOCK_EX));
  SysError err = {0, NULL};
  EXPECT_FALSE(lock_file_take(path.c_str(), kLockWait, &err).held());
  SysError copy = err;
  SysError err_other = {0, NULL};
  EXPECT_FALSE(lock_file_take(other.c_str(), kLockWait, &err_other).held());
  EXPECT_EQ(EWOULDBLOCK, err.code);
  for (const SysError* e : {&err, &copy}) {
    EXPECT_NE(nullptr, strstr(e->step, path.c_str())) << e->step;
    EXPECT_EQ(nullptr, strstr(e->step, other.c_str())) << e->step;
  }
  EXPECT_NE(nullptr, strstr(err_other.step, other.c_str())) << err_other.step;
  g_seams = Seams();
}

TEST_F(LockTakeTest, AReleasedLockFileIsNoLongerNamed) {
  EXPECT_EQ(1, still_named(taker.get(), path.c_str(), 0));
  unlink(path.c_str());
  EXPECT_EQ(0, still_named(taker.get(), path.c_str(), 0));
  // A symlink at the path is not the lock, though it leads to it.
  std::string other = dir + "/other";
  put_file(other, "");
  ASSERT_EQ(0, symlink(other.c_str(), path.c_str()));
  UniqueFd fd(open(other.c_str(), O_RDWR));
  EXPECT_EQ(0, still_named(fd.get(), path.c_str(), 0));
  EXPECT_EQ(1, still_named(fd.get(), path.c_str(), 1));
}

// The lock file goes with the lock, wherever the lock was moved to; one
// handed over to another process stays for that process to release.
TEST(FileLockTest, TheLockFileGoesWithItsLastOwnerUnlessHandedOver) {
  ScratchDir dir("filelock");
  std::string lock = dir.path + "/idx.lock";
  for (int hand_over : {0, 1}) {
    SysError err = {0, NULL};
    FileLock kept;
    {
      FileLock taken = lock_file_take(lock.c_str(), kLockAtOnce, &err);
      ASSERT_TRUE(taken.held());
      kept = std::move(taken);
    }
    EXPECT_NE("(missing)", file_bytes(lock)) << hand_over;
    // Held: another take gives up at once.
    EXPECT_FALSE(lock_file_take(lock.c_str(), kLockAtOnce, &err).held()) << hand_over;
    if (hand_over) kept.hand_over();
    else kept = FileLock();
    EXPECT_EQ(hand_over ? "" : "(missing)", file_bytes(lock)) << hand_over;
    EXPECT_TRUE(lock_file_take(lock.c_str(), kLockAtOnce, &err).held()) << hand_over;
  }
}

// Another user's lock file is refused, and the message names it rather
// than only the file it guards.
TEST(LockFileTest, AnotherUsersLockFileIsRefusedByName) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  struct passwd* pw = getpwnam("nobody");
  if (!pw) GTEST_SKIP() << "no user nobody";
  ScratchDir dir("lockfile");
  std::string lock = dir.path + "/idx.lock";
  put_file(lock, "");
  ASSERT_EQ(0, chown(lock.c_str(), pw->pw_uid, (gid_t)-1));
  SysError err = {0, NULL};
  EXPECT_FALSE(lock_file_take(lock.c_str(), kLockAtOnce, &err).held());
  EXPECT_EQ(EACCES, err.code);
  EXPECT_NE(nullptr, strstr(err.step, "another user's file")) << err.step;
  EXPECT_NE(nullptr, strstr(err.step, lock.c_str())) << err.step;
}

}  // namespace
