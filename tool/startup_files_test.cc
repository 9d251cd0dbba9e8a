#include "tool/startup_files.h"

#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

namespace {

struct Edited {
  std::string bytes;
  int marked;
};

Edited edit(const std::string& data, const char* line) {
  size_t n = 0;
  int marked = -1;
  char* out = startup_edit(data.data(), data.size(), line, line ? strlen(line) : 0, &n, &marked);
  Edited e{std::string(out, n), marked};
  free(out);
  return e;
}

TEST(StartupFile, OneMarkedLineInTheRightPlace) {
  const char* line = "load it  # added by vorlix /init";
  const std::string old_line = "[ -r '/x/vorlix.sh' ] && . '/x/vorlix.sh'  # added by vorlix /init\n";
  struct Case {
    const char* what;
    std::string before;
    const char* line;  // NULL: take it out
    std::string after;
    int marked;
  } cases[] = {
      {"a new file", "", line, std::string(line) + "\n", 0},
      {"appended", "alias ll='ls -l'\n", line, "alias ll='ls -l'\n" + std::string(line) + "\n", 0},
      {"a file without a final line end gets one first", "export A=1", line,
       "export A=1\n" + std::string(line) + "\n", 0},
      {"the old script's line is replaced where it stands", "a\n" + old_line + "b\n", line,
       "a\n" + std::string(line) + "\nb\n", 1},
      {"twice is once", "a\n" + std::string(line) + "\n", line, "a\n" + std::string(line) + "\n", 1},
      {"extra marked lines go", old_line + "a\n" + old_line, line, std::string(line) + "\na\n", 2},
      {"cleared, the rest byte for byte", "a\n" + old_line + "b", NULL, "a\nb", 1},
      {"a marked last line without its end", "a\n" + old_line.substr(0, old_line.size() - 1), NULL,
       "a\n", 1},
      {"nothing to clear", "a\nb", NULL, "a\nb", 0},
  };
  for (const Case& c : cases) {
    Edited e = edit(c.before, c.line);
    EXPECT_EQ(c.after, e.bytes) << c.what;
    EXPECT_EQ(c.marked, e.marked) << c.what;
  }
}

}  // namespace
