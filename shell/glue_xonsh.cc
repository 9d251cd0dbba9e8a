#include "shell/glue.h"
#include "shell/home_file.h"

#include <string.h>

// shell/vorlix.xsh, made into this array at build time.
extern const char kVorlixXonsh[];

// A path of letters, digits and /._- as a Python string; any other as its
// bytes, each \xHH, decoded as the system decodes file names.
static void quote_xonsh(FILE* out, const char* path) {
  static const char kPlain[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-";
  if (path[strspn(path, kPlain)] == '\0') {
    fprintf(out, "'%s'", path);
    return;
  }
  fputs("__import__('os').fsdecode(b'", out);
  for (const char* p = path; *p; p++) fprintf(out, "\\x%02x", (unsigned char)*p);
  fputs("')", out);
}

static bool xonshrc(std::string* out) { return home_file(out, NULL, "", ".xonshrc"); }

// Python's keywords and the aliases xonsh defines itself.
static const char* const kXonshReserved[] = {
    "False", "None", "True", "and", "as", "assert", "async", "await", "break", "class", "continue",
    "def", "del", "elif", "else", "except", "finally", "for", "from", "global", "if", "import", "in",
    "is", "lambda", "nonlocal", "not", "or", "pass", "raise", "return", "try", "while", "with",
    "yield", "EOF", "cd", "pushd", "popd", "dirs", "jobs", "fg", "bg", "disown", "exit", "quit",
    "exec", "source", "source-bash", "source-zsh", "source-foreign", "xonfig", "xontrib",
    "completer", "history", "trace", "timeit", "showcmd", "ipynb", "which", "xexec", "aliases",
    NULL
};

const ShellGlue kXonshGlue = {
    "xonsh", kVorlixXonsh, quote_xonsh, xonshrc,
    "if __import__('os').access(@VORLIX@, 1): execx(__import__('subprocess').run([@VORLIX@, 'init', "
    "'xonsh'@CMD_LIST@], stdout=-1).stdout.decode(), 'exec', __xonsh__.ctx, filename='vorlix')"
    "  # added by vorlix /init",
    kXonshReserved, 1, NULL, NULL, NULL, "execx($(vorlix init xonsh), 'exec', __xonsh__.ctx, filename='vorlix')",
    NULL, 0};
