#include "sys/out_of_memory.h"

#include <fcntl.h>
#include <stddef.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sys/bytes.h"
#include "tests/scratch_dir.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define VORLIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLIX_ASAN 1
#endif
#endif

TEST(OutOfMemoryTest, AFailedAllocationSaysSoAndEndsWithStatus1) {
#ifdef VORLIX_ASAN
  GTEST_SKIP() << "AddressSanitizer's allocator reports a huge allocation itself";
#else
  // Both ways the tool grows memory: operator new and the byte buffer.
  for (int bytes : {0, 1}) {
    EXPECT_EXIT(
        {
          out_of_memory_handler_install();
          // More than any machine has; volatile, so the size is not known early.
          volatile size_t n = (size_t)1 << 60;
          if (bytes) {
            Bytes b;
            b.resize(n);
          } else {
            std::vector<char> v;
            v.reserve(n);
          }
          _exit(0);
        },
        ::testing::ExitedWithCode(1), "^vorlix: out of memory\n$")
        << (bytes ? "Bytes" : "std::vector");
  }
#endif
}

// Asks for more than any machine has; the new-handler never returns.
[[maybe_unused]] static void run_out_now() {
  // volatile, so the size is not known early.
  volatile size_t n = (size_t)1 << 60;
  std::vector<char> v;
  v.reserve(n);
}

// Asks for more than any machine has, with `dir`'s "lock" and ".temp" in
// flight and "done" in flight no longer, inside a window on its "cache"
// that is still open (`open`) or already closed.
[[maybe_unused]] void run_out_in_window(const char* dir, bool open_window) {
  out_of_memory_handler_install();
  int dir_fd = open(dir, O_RDONLY | O_DIRECTORY);
  InFlightFile lock(dir_fd, "lock"), temp(dir_fd, ".temp"), done(dir_fd, "done");
  done.end();
  InFlightFile moved = std::move(temp);
  OutOfMemorySoft soft = {dir_fd, "cache", "vorlix: the cache will be made again\n"};
  out_of_memory_soft_begin(&soft);
  if (!open_window) out_of_memory_soft_end();
  run_out_now();
  _exit(2);
}

// A failed allocation removes the files in flight; inside the window it
// removes the cache too, says the line it was given and ends with status 0.
TEST(OutOfMemoryTest, AfterTheWorkIsDoneItDropsTheCacheAndEndsWithStatus0) {
#ifdef VORLIX_ASAN
  GTEST_SKIP() << "AddressSanitizer's allocator reports a huge allocation itself";
#else
  std::string d = scratch_dir_make("oom");
  ASSERT_NE("", d);
  const char* dir = d.c_str();
  auto make = [&] {
    for (const char* name : {"/cache", "/lock", "/.temp", "/done", "/kept"})
      close(open((d + name).c_str(), O_CREAT | O_WRONLY, 0600));
  };
  auto there = [&](const char* name) { return access((d + name).c_str(), F_OK) == 0; };
  make();
  EXPECT_EXIT(run_out_in_window(dir, true), ::testing::ExitedWithCode(0),
              "^vorlix: the cache will be made again\n$");
  EXPECT_FALSE(there("/cache"));
  EXPECT_FALSE(there("/lock"));
  EXPECT_FALSE(there("/.temp"));
  EXPECT_TRUE(there("/done"));
  EXPECT_TRUE(there("/kept"));
  // Once the window ends, running out is a failure again, and the files in
  // flight still go.
  make();
  EXPECT_EXIT(run_out_in_window(dir, false), ::testing::ExitedWithCode(1), "^vorlix: out of memory\n$");
  EXPECT_TRUE(there("/cache"));
  EXPECT_FALSE(there("/lock"));
  EXPECT_FALSE(there("/.temp"));
  EXPECT_TRUE(there("/done"));
  scratch_dir_remove(d);
#endif
}

// Asks for more than any machine has while an undo of the directory `made`
// lives (`open`) or after it has gone.
[[maybe_unused]] void run_out_in_undo(const char* made, bool open_undo) {
  out_of_memory_handler_install();
  struct stat st;
  if (lstat(made, &st) != 0) _exit(3);
  {
    OutOfMemoryUndo undo(made, st);
    if (open_undo) run_out_now();
  }
  run_out_now();
  _exit(2);
}

// A command that fails for want of memory takes back the directory it
// made while the undo lives, and only then; one filled meanwhile stays.
TEST(OutOfMemoryTest, AFailureWhileTheUndoLivesRemovesTheDirectoryMade) {
#ifdef VORLIX_ASAN
  GTEST_SKIP() << "AddressSanitizer's allocator reports a huge allocation itself";
#else
  std::string d = scratch_dir_make("oom-undo");
  ASSERT_NE("", d);
  std::string made = d + "/made";
  ASSERT_EQ(0, mkdir(made.c_str(), 0700));
  EXPECT_EXIT(run_out_in_undo(made.c_str(), false), ::testing::ExitedWithCode(1), "^vorlix: out of memory\n$");
  EXPECT_EQ(0, access(made.c_str(), F_OK)) << "an undo that has gone";
  EXPECT_EXIT(run_out_in_undo(made.c_str(), true), ::testing::ExitedWithCode(1), "^vorlix: out of memory\n$");
  EXPECT_NE(0, access(made.c_str(), F_OK));
  ASSERT_EQ(0, mkdir(made.c_str(), 0700));
  close(open((made + "/file").c_str(), O_CREAT | O_WRONLY, 0600));
  EXPECT_EXIT(run_out_in_undo(made.c_str(), true), ::testing::ExitedWithCode(1), "^vorlix: out of memory\n$");
  EXPECT_EQ(0, access((made + "/file").c_str(), F_OK)) << "a directory no longer empty";
  scratch_dir_remove(d);
#endif
}

}  // namespace
