#include "shell/glue.h"
#include "shell/home_file.h"

// shell/vorlix.bash, made into this array at build time.
extern const char kVorlixBash[];

static int bashrc(char* out, size_t cap) { return home_file(out, cap, NULL, "", ".bashrc"); }

const ShellGlue kBashGlue = {
    "bash", kVorlixBash, quote_posix, bashrc,
    "[ -x @VORLIX@ ] && eval \"$(@VORLIX@ init bash)\"  # added by vorlix /init"};
