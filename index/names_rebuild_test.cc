// A rebuild is started only where it can put the names file in place, and
// after one failed, not again until the index changes.
#include "index/names_rebuild.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/scratch_dir.h"

namespace {

struct stat status_of(const std::string& path) {
  struct stat st;
  EXPECT_EQ(0, stat(path.c_str(), &st));
  return st;
}

TEST(NamesRebuild, OnlyWhereItCanSucceedAndOnceForEachStateOfTheIndex) {
  ScratchDir dir("rebuild");
  std::string index = dir.path + "/index", names = index + ".names";
  put_file(index, "\\a\\doc\n\\b\\src\n");
  EXPECT_TRUE(names_rebuild_can_help(index.c_str(), status_of(index)));
  put_file(names, "not a names file");
  EXPECT_TRUE(names_rebuild_can_help(index.c_str(), status_of(index)));
  // A directory in its place: the rename must fail, so none is tried, and
  // one tried anyway is not tried again for this state of the index.
  ASSERT_EQ(0, unlink(names.c_str()));
  ASSERT_EQ(0, mkdir(names.c_str(), 0700));
  put_file(names + "/inside", "x");
  EXPECT_FALSE(names_rebuild_can_help(index.c_str(), status_of(index)));
  EXPECT_FALSE(names_rebuild_here(index.c_str()));
  ASSERT_EQ(0, unlink((names + "/inside").c_str()));
  ASSERT_EQ(0, rmdir(names.c_str()));
  EXPECT_FALSE(names_rebuild_can_help(index.c_str(), status_of(index)));
  // The mark is for that state alone: its mtime or ctime otherwise, by a
  // second or a nanosecond, and a try is worth it again.
  struct Case {
    const char* what;
    void (*change)(struct stat*);
  } cases[] = {
      {"mtime", [](struct stat* s) { s->st_mtim.tv_sec++; }},
      {"mtime by a nanosecond", [](struct stat* s) { s->st_mtim.tv_nsec ^= 1; }},
      {"ctime", [](struct stat* s) { s->st_ctim.tv_sec++; }},
      {"ctime by a nanosecond", [](struct stat* s) { s->st_ctim.tv_nsec ^= 1; }},
  };
  for (const Case& c : cases) {
    struct stat other = status_of(index);
    c.change(&other);
    EXPECT_TRUE(names_rebuild_can_help(index.c_str(), other)) << c.what;
  }
  // The index changed: worth a try again, and one that succeeds clears the mark.
  put_file(index, "\\a\\doc\n\\b\\src\n\\c\\more\n");
  EXPECT_TRUE(names_rebuild_can_help(index.c_str(), status_of(index)));
  EXPECT_TRUE(names_rebuild_here(index.c_str()));
  EXPECT_TRUE(names_rebuild_can_help(index.c_str(), status_of(index)));
  EXPECT_NE(0, access((index + ".names-failed").c_str(), F_OK));
  // A names path that is a link is never replaced.
  ASSERT_EQ(0, unlink(names.c_str()));
  ASSERT_EQ(0, symlink("elsewhere", names.c_str()));
  EXPECT_FALSE(names_rebuild_can_help(index.c_str(), status_of(index)));
}

}  // namespace
