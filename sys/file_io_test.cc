#include "sys/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "sys/unique_fd.h"
#include "tests/scratch_dir.h"

namespace {

// A disk with room for `g_room` more bytes.
size_t g_room;
// Takes what still fits and fails with ENOSPC only on the next call, as a filling disk does.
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

// Two bytes a read at most: the loop goes on until the end or the limit.
ssize_t read_two(int fd, void* buf, size_t n) { return read(fd, buf, n < 2 ? n : 2); }

// In "a file that grew" the limit of 3 stops the reads after 2 and 1 bytes, with "defg" still
// unread.
TEST(ReadWholeTest, ToTheEndOrTheLimit) {
  struct Case {
    const char* what;
    size_t hint, limit;
    const char* kept;
  } cases[] = {
      {"the end", 0, SIZE_MAX, "before:abcdefg"},    {"the end, the size known", 7, SIZE_MAX, "before:abcdefg"},
      {"the size the limit", 7, 7, "before:abcdefg"}, {"a file that grew", 3, 3, "before:abc"},
      {"a limit, no hint", 0, 4, "before:abcd"},     {"a limit past the end", 2, 100, "before:abcdefg"},
      {"nothing", 0, 0, "before:"},
  };
  for (const Case& c : cases) {
    int p[2];
    ASSERT_EQ(0, pipe(p));
    ASSERT_EQ(7, write(p[1], "abcdefg", 7));
    // With the write end closed, a read past the 7 bytes sees the end instead of blocking.
    close(p[1]);
    UniqueFd in(p[0]);
    Bytes out;
    out.append("before:", 7);  // read onto the end of what is kept
    SysError err = {0, NULL};
    ASSERT_EQ(1, read_whole(in.get(), read_two, c.hint, &out, &err, c.limit)) << c.what;
    EXPECT_EQ(std::string(c.kept), std::string(out.view())) << c.what;
    EXPECT_EQ('\0', out.data()[out.size()]) << c.what;
  }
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
    // With room for 3, the first write leaves "\bc" in the file and the second fails; the file
    // must then be cut from 6 bytes back to 3.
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
