#include "tool/user_shell.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "sys/path.h"

// The executable of the process `pid` ("" when it cannot be read: another
// user's, or gone).
static std::string executable_of(pid_t pid) {
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  char target[PATH_MAX];
  ssize_t n = readlink(link.c_str(), target, sizeof target);
  return n > 0 && (size_t)n < sizeof target ? std::string(target, (size_t)n) : std::string();
}

// The second word the process `pid` was started with: the script an
// interpreter runs.
static std::string script_of(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::stringstream words;
  words << file.rdbuf();
  std::string all = words.str();
  size_t first = all.find('\0');
  if (first == std::string::npos) return std::string();
  size_t end = all.find('\0', first + 1);
  return all.substr(first + 1, end == std::string::npos ? std::string::npos : end - first - 1);
}

const ShellGlue* user_shell() {
  pid_t parent = getppid();
  std::string exe = executable_of(parent);
  const ShellGlue* g = glue_for_program(exe);
  if (!g && path_name(exe).substr(0, 6) == "python")
    g = glue_for_program(script_of(parent));
  if (g) return g;
  const char* login = getenv("SHELL");
  return login ? glue_for_program(login) : NULL;
}
