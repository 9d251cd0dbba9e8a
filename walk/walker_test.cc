#include "walk/walker.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/scratch_dir.h"

namespace {

struct TypeCase {
  const char* name;
  unsigned char type;
  int expected;
};

// File systems that give no type (DT_UNKNOWN) are asked with a stat that
// does not follow symlinks; a type they do give is believed.
TEST(WalkerIsDirectory, TrustsTheTypeAndStatsOnlyUnknownOnes) {
  ScratchDir scratch("walker");
  const std::string& b = scratch.path;
  ASSERT_NE("", b);
  ASSERT_EQ(0, mkdir((b + "/dir").c_str(), 0755));
  close(open((b + "/file").c_str(), O_WRONLY | O_CREAT, 0644));
  ASSERT_EQ(0, symlink("dir", (b + "/link").c_str()));
  int fd = open(b.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  const TypeCase cases[] = {
      {"dir", DT_UNKNOWN, 1},     {"file", DT_UNKNOWN, 0}, {"link", DT_UNKNOWN, 0},
      {"missing", DT_UNKNOWN, 0}, {"dir", DT_DIR, 1},      {"link", DT_LNK, 0},
      // A type given is not checked against the file.
      {"missing", DT_DIR, 1},     {"dir", DT_REG, 0},
  };
  for (const TypeCase& c : cases)
    EXPECT_EQ(c.expected, walker_is_directory(fd, c.name, c.type)) << c.name << " type " << (int)c.type;
  close(fd);
}

}  // namespace
