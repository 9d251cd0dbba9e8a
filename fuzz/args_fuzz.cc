// The command line: up to five arguments of arbitrary bytes, the first
// aimed at a small index file, the chooser given a headless screen. Run it
// with -close_fd_mask=3: what the program writes is not under test.
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "screen/headless.h"
#include "screen/pc_keys.h"

static char g_index[32];

// The index is unlinked at once and named through its open descriptor, so
// that no run, however it ends, leaves a file behind.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char name[] = "/tmp/vorlix-fuzz-index-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return 1;
  unlink(name);
  const char lines[] = "C:\\DOC\nD:\\doc\nE:\\MYDOCS\nC:\\\n\nC:\\/E\nC:\\*\n";
  if (write(fd, lines, sizeof lines - 1) < 0) return 1;
  snprintf(g_index, sizeof g_index, "/dev/fd/%d", fd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args = {"vorlixcmp"};
  std::string cur;
  for (size_t i = 0; i < size && args.size() < 6; i++) {
    if (data[i] == 0) {
      args.push_back(cur);
      cur.clear();
    } else {
      cur += (char)data[i];
    }
  }
  if (args.size() < 6) args.push_back(cur);
  if (args.size() > 1 && !args[1].empty() && args[1][0] == 'I') args[1] = g_index;
  // A made-up path can name a pipe the test runner left open (/dev/fd/5):
  // the engine reads an index given as a FIFO until its writer closes it,
  // which would be never.
  struct stat st;
  if (args.size() > 1 && stat(args[1].c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    return 0;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back((char*)a.c_str());
  argv.push_back(nullptr);
  static const int keys[] = {0, SCAN_DOWN, PC_ENTER};
  screen_use_headless(80, 25, keys, 3, NULL);
  run_command_line((int)args.size(), argv.data());
  fflush(stdout);
  return 0;
}
