#include "shell/glue.h"
#include "shell/home_file.h"

// shell/vorlix.zsh, made into this array at build time.
extern const char kVorlixZsh[];

static int zshrc(char* out, size_t cap) { return home_file(out, cap, "ZDOTDIR", "", ".zshrc"); }

const ShellGlue kZshGlue = {
    "zsh", kVorlixZsh, quote_posix, zshrc,
    "[ -x @VORLIX@ ] && eval \"$(@VORLIX@ init zsh)\"  # added by vorlix /init"};
