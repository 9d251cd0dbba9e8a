#include "shell/glue.h"
#include "shell/home_file.h"
#include "shell/string_file.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sys/path.h"

// shell/vorlix.fish, made into this array at build time.
extern const char kVorlixFish[];

// A path of letters, digits, /, - and _ goes bare, as fish_indent writes
// it; any other in single quotes, where fish reads \ and ' specially.
static void quote_fish(FILE* out, const char* path) {
  static const char kBare[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/-_";
  if (path[strspn(path, kBare)] == '\0') {
    fputs(path, out);
    return;
  }
  fputc('\'', out);
  for (const char* p = path; *p; p++) {
    if (*p == '\'' || *p == '\\') fputc('\\', out);
    fputc(*p, out);
  }
  fputc('\'', out);
}

static bool config_fish(std::string* out) {
  return home_file(out, "XDG_CONFIG_HOME", "/.config", "fish/config.fish");
}

// The first vendor function file named vorlix.fish on fish's own path
// (the user's data folder's, each of XDG_DATA_DIRS', then the one fish was
// built with), where it calls the program at `program`: fish loads it at
// the first call, and a line in config.fish would only load it again.
static std::string vendor_function(const char* program) {
  std::vector<std::string> dirs;
  std::string own;
  if (home_file(&own, "XDG_DATA_HOME", "/.local/share", "fish")) dirs.push_back(own);
  const char* shared = getenv("XDG_DATA_DIRS");
  std::string_view list = shared && *shared ? shared : "/usr/share";
  for (size_t at = 0; at <= list.size();) {
    size_t end = std::min(list.find(':', at), list.size());
    std::string_view dir = list.substr(at, end - at);
    while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
    if (!dir.empty() && dir[0] == '/') dirs.push_back(std::string(dir) + "/fish");
    at = end + 1;
  }
  dirs.push_back("/usr/share/fish");
  for (const std::string& dir : dirs) {
    std::string path = dir + "/vendor_functions.d/vorlix.fish";
    std::ifstream file(path, std::ios::binary);
    if (!file) continue;
    std::stringstream text;
    text << file.rdbuf();
    // The program's word as this glue quotes it, followed by a blank.
    StringFile f;
    if (!f.get()) return std::string();
    quote_fish(f.get(), program);
    fputc(' ', f.get());
    std::string word;
    bool ours = f.finish(&word) && text.str().find(word) != std::string::npos;
    return ours ? path : std::string();
  }
  return std::string();
}

// fish 3's builtins (builtin -n), keywords among them.
static const char* const kFishReserved[] = {
    "_", "abbr", "and", "argparse", "begin", "bg", "bind", "block", "break", "breakpoint",
    "builtin", "case", "cd", "command", "commandline", "complete", "contains", "continue", "count",
    "disown", "echo", "else", "emit", "end", "eval", "exec", "exit", "false", "fg", "for",
    "function", "functions", "history", "if", "jobs", "math", "not", "or", "path", "printf", "pwd",
    "random", "read", "realpath", "return", "set", "set_color", "source", "status", "string",
    "switch", "test", "time", "true", "type", "ulimit", "wait", "while", NULL
};

const ShellGlue kFishGlue = {
    "fish", kVorlixFish, quote_fish, config_fish,
    "if test -x @VORLIX@; @VORLIX@ init fish@CMD_OPTION@ | source; end  # added by vorlix /init",
    kFishReserved, 1, NULL, NULL, NULL, "vorlix init fish | source", vendor_function, 0};
