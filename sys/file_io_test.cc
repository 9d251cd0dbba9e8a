#include "sys/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "sys/unique_fd.h"
#include "tests/scratch_dir.h"

namespace {

// A disk with room for `g_room` more bytes.
size_t g_room;
ssize_t write_until_full(int fd, const void* buf, size_t n) {
  if (g_room == 0) {
    errno = ENOSPC;
    return -1;
  }
  if (n > g_room) n = g_room;
  ssize_t w = write(fd, buf, n);
  if (w > 0) g_room -= (size_t)w;
  return w;
}

TEST(AppendWholeTest, AWholeLineOrNothing) {
  std::string dir = scratch_dir_make("append");
  ASSERT_NE("", dir);
  struct Case {
    const char* what;
    size_t room;
    int ok;
    const char* after;
  } cases[] = {
      {"room for all", 100, 1, "\\a\n\\bcd\n"},
      {"room for part of the line", 3, 0, "\\a\n"},
      {"no room at all", 0, 0, "\\a\n"},
  };
  for (const Case& c : cases) {
    std::string path = dir + "/visits";
    put_file(path, "\\a\n");
    UniqueFd fd(open(path.c_str(), O_WRONLY | O_APPEND));
    ASSERT_TRUE(fd.valid());
    g_room = c.room;
    SysError err = {0, NULL};
    EXPECT_EQ(c.ok, append_whole_with(write_until_full, fd.get(), "\\bcd\n", 5, &err)) << c.what;
    if (!c.ok) {
      EXPECT_EQ(ENOSPC, err.code) << c.what;
    }
    fd.reset();
    EXPECT_EQ(c.after, file_bytes(path)) << c.what;
  }
  scratch_dir_remove(dir);
}

}  // namespace
