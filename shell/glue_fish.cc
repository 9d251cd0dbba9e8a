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

const ShellGlue kFishGlue = {
    "fish", kVorlixFish, quote_fish, config_fish,
    "test -x @VORLIX@; and @VORLIX@ init fish | source  # added by vorlix /init"};
