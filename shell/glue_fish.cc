#include "shell/glue.h"
#include "shell/home_file.h"

#include <string.h>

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

static int config_fish(char* out, size_t cap) {
  return home_file(out, cap, "XDG_CONFIG_HOME", "/.config", "fish/config.fish");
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
    kFishReserved, 1, NULL, NULL, NULL};
