#include "tool/existing_dirs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scratch_dir.h"

namespace {

// Enough lines for several threads: each answer lands at its own line.
TEST(ExistingDirs, EachLineGetsItsOwnAnswerInOrder) {
  ScratchDir dir("exist");
  ASSERT_NE("", dir.path);
  std::vector<std::string> texts;
  std::vector<unsigned char> want;
  for (int i = 0; i < 5000; i++) {
    std::string path = dir.path + "/d" + std::to_string(i);
    int kind = i % 4;  // a directory, a file, nothing, a link to a directory
    if (kind == 0) {
      ASSERT_EQ(0, mkdir(path.c_str(), 0700));
    } else if (kind == 1) {
      close(open(path.c_str(), O_CREAT | O_WRONLY, 0600));
    } else if (kind == 3) {
      ASSERT_EQ(0, symlink(dir.path.c_str(), path.c_str()));
    }
    want.push_back(kind == 0 || kind == 3);
    std::string line = path;
    for (char& ch : line) ch = ch == '/' ? '\\' : ch;
    texts.push_back(line);
  }
  for (size_t count : {(size_t)0, (size_t)3, texts.size()}) {
    std::vector<Line> lines;
    for (size_t i = 0; i < count; i++) lines.push_back(Line{texts[i].data(), texts[i].size()});
    std::vector<unsigned char> got;
    existing_dirs(lines.data(), count, &got);
    std::vector<unsigned char> expected(want.begin(), want.begin() + count);
    EXPECT_EQ(expected, got) << count;
    // Checked while the caller goes on: the parts follow each other and
    // cover every line; the caller's own lines may change meanwhile.
    DirChecks checks(lines.data(), count);
    for (Line& l : lines) l = Line{"", 0};
    size_t next = 0;
    for (size_t k = 0; k < checks.parts(); k++) {
      const DirChecks::Part& part = checks.wait_part(k);
      EXPECT_EQ(next, part.begin) << count;
      next = part.end;
    }
    EXPECT_EQ(count, next);
    EXPECT_EQ(expected, checks.is_dir()) << count;
  }
}

// Lines that share the start of a name but not the directory, or that
// lie below a link, are looked up as their whole paths are.
TEST(ExistingDirs, LinesSharingPartOfAPathAreLookedUpWhole) {
  ScratchDir dir("exist");
  ASSERT_NE("", dir.path);
  std::string d = dir.path;
  ASSERT_EQ(0, system(("mkdir -p '" + d + "/data/a' '" + d + "/database/b' '" + d + "/real/c'").c_str()));
  ASSERT_EQ(0, symlink((d + "/real").c_str(), (d + "/via").c_str()));
  struct Case {
    std::vector<std::string> paths;
    std::vector<unsigned char> want;
  } cases[] = {
      {{d + "/data/a", d + "/database/b", d + "/data/b"}, {1, 1, 0}},
      {{d + "/via/c", d + "/via/none", d + "/via"}, {1, 0, 1}},
      {{d + "/data", d + "/data/a"}, {1, 1}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts;
    for (std::string line : c.paths) {
      for (char& ch : line) ch = ch == '/' ? '\\' : ch;
      texts.push_back(line);
    }
    std::vector<Line> lines;
    for (const std::string& t : texts) lines.push_back(Line{t.data(), t.size()});
    std::vector<unsigned char> got;
    existing_dirs(lines.data(), lines.size(), &got);
    EXPECT_EQ(c.want, got) << c.paths[0];
  }
}

}  // namespace
