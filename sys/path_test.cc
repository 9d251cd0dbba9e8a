/*
 * Runs one table of paths through both path_dir and path_name, so the two halves of each split are
 * checked together.
 */
#include "sys/path.h"

#include <string.h>

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

TEST(PathSplit, DirectoryAndLastComponent) {
  // Only the last slash splits: "a//b" gives "a/" and "b", and "/a/b/" gives "/a/b" and an empty
  // name.
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
  } cases[] = {
      {"/a/b", "/a", "b"},       {"/a", "/", "a"},     {"a/b/c", "a/b", "c"}, {"name", ".", "name"},
      {"/a/b/", "/a/b", ""},     {"/", "/", ""},       {"", ".", ""},         {"a//b", "a/", "b"},
      {"/a b/c\\d", "/a b", "c\\d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.dir, path_dir(c.path)) << c.path;
    std::string_view name = path_name(c.path);
    EXPECT_EQ(c.name, std::string(name)) << c.path;
    // The tail of the path itself, so a C string stays one.
    EXPECT_EQ(c.path + strlen(c.path) - name.size(), name.data()) << c.path;
  }
}

}  // namespace
