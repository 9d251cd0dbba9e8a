/*
 * Holds the parser to the installed git: each sample text goes to git config --file and to
 * git_config_excludes_file, and the two must agree on the value and on whether one is set. A
 * second test writes small configuration files into a scratch home and XDG folder and compares
 * what git_global_excludes returns with a fixed path. The first test therefore needs git on the
 * PATH, while the second runs without it.
 */
#include "walk/git_config.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "tests/scratch_dir.h"

namespace {

// What git itself reads as core.excludesFile from a file of this text.
std::string git_reads(const ScratchDir& dir, const std::string& text, bool* set) {
  std::string file = dir.path + "/config";
  put_file(file, text);
  const char* path = getenv("PATH");
  // env -i drops the caller's environment, so no GIT_ variable or personal setting of whoever runs
  // the test can sway the answer.
  std::string command = "env -i PATH='" + std::string(path ? path : "/usr/bin:/bin") + "' HOME='" + dir.path +
                        "' GIT_CONFIG_NOSYSTEM=1 git config --file '" + file + "' --get core.excludesFile";
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  char buf[256];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *set = p && pclose(p) == 0;
  // git ends the value with one newline and only that one goes, so a value that is set but empty
  // comes back as "" with *set true.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(GitConfig, ReadsCoreExcludesFileAsGitDoes) {
  // With --get git prints the last value of a repeated key, so the sample with /first and /second
  // must give /second.
  const char* texts[] = {
      "[core]\n\texcludesFile = /a/b\n",
      "[CORE]\n  ExcludesFile=/a/b   \n",
      "[core] excludesfile = /first\n[core]\n excludesfile = /second\n",
      "[core]\nexcludesfile = \"/with spaces/  kept\" ; comment\n",
      "[core]\nexcludesfile = /a\\\\b\\\"c\\td # comment\n",
      "[core]\nexcludesfile = /split\\\n/over/lines\n",
      "[core]\r\nexcludesfile = /crlf\r\n",
      "[core \"sub\"]\nexcludesfile = /not/core\n",
      "[core.sub]\nexcludesfile = /not/core/either\n",
      "# [core]\n; excludesfile = /x\n[user]\nexcludesfile = /user\n",
      "[core]\n\tautocrlf = false\n[include]\n\tpath = elsewhere\n[core]\n\texcludesfile = ~/ignore\n",
      "\xef\xbb\xbf[core]\nexcludesfile = /after/bom\n",
      "[core]\nexcludesfile = a   b\tc\n",
      "[core]\nexcludesfile =\n",
  };
  ScratchDir dir("gitconfig");
  for (const char* text : texts) {
    bool git_set = false, ours_set = false;
    std::string want = git_reads(dir, text, &git_set);
    std::string got = git_config_excludes_file(text, &ours_set);
    // The flags are compared too because "excludesfile =" and a text without the key both give "".
    EXPECT_EQ(git_set, ours_set) << text;
    EXPECT_EQ(want, got) << text;
  }
}

TEST(GitConfig, TheGlobalExcludesComeFromTheUsersOwnFilesOrGitsDefault) {
  ScratchDir dir("gitconfig");
  std::string home = dir.path + "/home", xdg = dir.path + "/xdg";
  mkdir(home.c_str(), 0700);
  mkdir(xdg.c_str(), 0700);
  mkdir((xdg + "/git").c_str(), 0700);
  struct Case {
    const char* what;
    const char* xdg_config;   // text of $XDG_CONFIG_HOME/git/config, NULL: none
    const char* home_config;  // text of ~/.gitconfig, NULL: none
    std::string want;
  } cases[] = {
      {"neither set: the XDG default", NULL, NULL, xdg + "/git/ignore"},
      {"~/ is the home", NULL, "[core]\nexcludesfile = ~/my\n", home + "/my"},
      {"~/.gitconfig is read after the XDG file", "[core]\nexcludesfile = /x\n", "[core]\nexcludesfile = /h\n", "/h"},
      {"the XDG file alone", "[core]\nexcludesfile = /x\n", "[user]\nname = n\n", "/x"},
      {"an empty value: none", NULL, "[core]\nexcludesfile =\n", ""},
      {"a relative value stays relative", NULL, "[core]\nexcludesfile = rel/file\n", "rel/file"},
      {"~user/ is not looked up", NULL, "[core]\nexcludesfile = ~root/file\n", ""},
  };
  for (const Case& c : cases) {
    // Both files go before each case, or a NULL would read what the case before had left.
    remove((home + "/.gitconfig").c_str());
    remove((xdg + "/git/config").c_str());
    if (c.xdg_config) put_file(xdg + "/git/config", c.xdg_config);
    if (c.home_config) put_file(home + "/.gitconfig", c.home_config);
    EXPECT_EQ(c.want, git_global_excludes(home.c_str(), xdg.c_str())) << c.what;
  }
  // A leftover value in .gitconfig would win over the default path expected next.
  remove((home + "/.gitconfig").c_str());
  EXPECT_EQ(home + "/.config/git/ignore", git_global_excludes(home.c_str(), NULL)) << "XDG_CONFIG_HOME unset";
  EXPECT_EQ("", git_global_excludes(NULL, "")) << "neither HOME nor XDG_CONFIG_HOME";
}

}  // namespace
