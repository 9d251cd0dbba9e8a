/*
 * Checks which names count as a target's temporaries and which files the cleanup spares. The
 * second test fills a scratch directory, runs the cleanup and compares what remains with the
 * expected survivors.
 */
#include "sys/temp_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sys/open_file.h"
#include "tests/scratch_dir.h"

namespace {

TEST(TempFilesTest, NamesOfTheTargetsTemporaryFiles) {
  // The near misses have a suffix of five or seven characters, no leading dot, a longer base, a
  // dash, or an extra part.
  struct Case {
    const char* name;
    int is_temp;
  } cases[] = {
      {".index.a1B2c3", 1}, {".index.a1B2c", 0},  {".index.a1B2c3d", 0}, {"index.a1B2c3", 0},
      {".index2.a1B2c3", 0}, {".index.a1-2c3", 0}, {".index.lock.a1B2c3", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.is_temp, is_temp_name(c.name, "index")) << c.name;
}

// Left by a killed write: removed. Held by a live writer, or not this
// user's, or only alike in name: kept.
TEST(TempFilesTest, LeftTemporaryFilesOfOursGo) {
  std::string dir = scratch_dir_make("temps");
  ASSERT_NE("", dir);
  std::string target = dir + "/index";
  put_file(target, "\\a\n");
  put_file(dir + "/.index.Left01", "\\a\n");
  put_file(dir + "/.index.keep", "x");
  std::string held = temp_template(target.c_str());
  UniqueFd holder = open_new_temp(&held, NULL);
  ASSERT_TRUE(holder.valid());
  std::vector<std::string> kept = {".index.keep", held.substr(dir.size() + 1), "index"};
  // Giving a file away takes root, so other users skip this case.
  struct passwd* pw = geteuid() == 0 ? getpwnam("nobody") : NULL;
  if (pw) {
    put_file(dir + "/.index.Their1", "x");
    ASSERT_EQ(0, chown((dir + "/.index.Their1").c_str(), pw->pw_uid, (gid_t)-1));
    kept.push_back(".index.Their1");
  }
  // The held file's suffix is random, so its place in the order is unknown until now.
  std::sort(kept.begin(), kept.end());
  remove_left_temps(target.c_str());
  EXPECT_EQ(kept, names_in(dir));
  holder.reset();
  scratch_dir_remove(dir);
}

}  // namespace
