#include "walk/ignore_list.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "tests/scratch_dir.h"

namespace {

typedef std::vector<std::string> Strings;

// The paths git check-ignore calls ignored in a work tree at `dir` whose
// .gitignore is `text`; none of them exists, so a folder above a path
// counts as a folder and the path itself as a file.
std::set<std::string> git_ignores(const std::string& dir, const std::string& text, const Strings& paths) {
  put_file(dir + "/.gitignore", text);
  std::string list;
  for (const std::string& p : paths) list += p + '\0';
  put_file(dir + "/../asked", list);
  const char* path = getenv("PATH");
  std::string command = "cd '" + dir + "' && env -i PATH='" + (path ? path : "/usr/bin:/bin") + "' HOME='" + dir +
                        "/..' XDG_CONFIG_HOME='" + dir + "/..' GIT_CONFIG_NOSYSTEM=1 git check-ignore --no-index -z" +
                        " --stdin < ../asked 2>/dev/null";
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (p) pclose(p);
  std::set<std::string> got;
  for (size_t i = 0, end; (end = out.find('\0', i)) != std::string::npos; i = end + 1)
    got.insert(out.substr(i, end - i));
  return got;
}

// Ours, as the walk asks: each folder on the way down, then the path.
bool we_ignore(const IgnoreList& list, const std::string& path) {
  for (size_t end = path.find('/');; end = path.find('/', end + 1)) {
    std::string part = path.substr(0, end);
    std::string name = part.substr(part.rfind('/') + 1);
    if (ignore_list_judge(list, name, part) == IGNORE_OUT) return true;
    if (end == std::string::npos) return false;
  }
}

// Wildcards and the rules of a line, judged against git on paths that
// tempt each pattern. A trailing slash is not among them: the paths here
// are files as far as git knows, and the walk only ever judges folders.
TEST(IgnoreList, MatchesAsGitCheckIgnoreDoes) {
  const char* patterns[] = {
      "foo",
      "/foo",
      "foo/bar",
      "/foo/bar",
      "*.o",
      "*o",
      "f*o",
      "f?o",
      "?",
      "*",
      "f**",
      "**",
      "**/foo",
      "**/foo/bar",
      "foo/**",
      "foo/**/bar",
      "foo/**/**/bar",
      "a/**b",
      "a**/b",
      "**foo",
      "foo**bar",
      "*/bar",
      "/*/bar",
      "foo/*",
      "foo/*/baz",
      "[fb]oo",
      "[!f]oo",
      "[^f]oo",
      "[a-c]ar",
      "[]]x",
      "[!]]x",
      "[a-]x",
      "[-a]x",
      "[[:alpha:]]oo",
      "[[:digit:]]*",
      "[[:bogus:]]oo",
      "[[:alpha:]x",
      "[[]x",
      "[\\]]x",
      "f[o",
      "\\foo",
      "fo\\o",
      "\\*x",
      "\\?x",
      "\\[x",
      "x\\",
      "foo\\/bar",
      "f\\*",
      "!foo",
      "\\!foo",
      "#foo",
      "\\#foo",
      "foo ",
      "foo\\ ",
      "foo \\ ",
      " foo",
      "foo\t",
      "a*b*c",
      "*a*a*a*a*b",
  };
  const Strings paths = {
      "foo",
      "fo",
      "fooo",
      "xfoo",
      "boo",
      "coo",
      "]x",
      "-x",
      "ax",
      "bx",
      "[x",
      "\\x",
      "*x",
      "?x",
      "xx",
      "f[o",
      "f*",
      "fo*",
      "fox",
      "!foo",
      "#foo",
      "foo ",
      "foo\t",
      " foo",
      "foo \\",
      "foo  ",
      "x.o",
      "a.o/x",
      "oo",
      "foo/bar",
      "foo/baz",
      "foo/x/bar",
      "foo/x/y/bar",
      "foo/bar/x",
      "foo/x/baz",
      "x/foo",
      "x/y/foo",
      "x/foo/bar",
      "x/bar",
      "x/y/bar",
      "x/foo/x",
      "a/b",
      "a/xb",
      "a/x/b",
      "ab/b",
      "axb/b",
      "a/b/c",
      "bar",
      "foobar",
      "fooxbar",
      "foo/xbar",
      "abc",
      "axbxc",
      "aaaaaaaaaaaab",
      "aaaaaaaaaaaaa",
      "1z",
      "zz1",
      "x\\",
      "x",
  };
  ScratchDir dir("ignore-list");
  std::string tree = dir.path + "/w";
  ASSERT_EQ(0, system(("git init -q '" + tree + "' 2>/dev/null").c_str()));
  for (const char* pattern : patterns) {
    std::string text = std::string(pattern) + "\n";
    std::set<std::string> want = git_ignores(tree, text, paths);
    IgnoreList list;
    ASSERT_TRUE(ignore_list_parse(text, &list));
    for (const std::string& p : paths)
      EXPECT_EQ(want.count(p) > 0, we_ignore(list, p)) << "pattern \"" << pattern << "\", path \"" << p << "\"";
  }
}

}  // namespace
