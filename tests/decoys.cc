#include "tests/decoys.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/scratch_dir.h"

std::vector<std::string> decoys_make(const std::string& dir) {
  std::string root = dir + "/decoys", bin = root + "/bin", share = root + "/share";
  std::string fish = share + "/fish";
  // Parents stand before their children, since mkdir makes one level at a time.
  for (const std::string& d : {root, bin, share, fish, fish + "/vendor_functions.d", fish + "/vendor_completions.d"})
    EXPECT_EQ(0, mkdir(d.c_str(), 0700)) << d;
  // The message and status 99 make a decoy run by mistake show up in a test's comparisons.
  for (const char* name : {"vorlix", "vorlixcmp"})
    put_file(bin + "/" + name, std::string("#!/bin/sh\necho 'the decoy ") + name + " on PATH ran' >&2\nexit 99\n",
             0755);
  put_file(fish + "/vendor_functions.d/vorlix.fish",
           "function vorlix\n  echo 'the decoy vorlix.fish ran' >&2\n  return 99\nend\n");
  put_file(fish + "/vendor_completions.d/vorlix.fish", "complete -c vorlix -f -a decoy-completion\n");
  return {"PATH=" + bin + ":/usr/bin:/bin", "XDG_DATA_DIRS=" + share};
}
