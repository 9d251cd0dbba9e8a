/*
 * Defines bash's glue: the text to load, the POSIX quoting, the start-up file and the names a
 * function must not take.
 */
#include "shell/glue.h"
#include "shell/home_file.h"

// shell/vorlix.bash, made into this array at build time.
extern const char kVorlixBash[];

// No variable is named here that could move the file.
static bool bashrc(std::string* out) { return home_file(out, NULL, "", ".bashrc"); }

// Builtins (compgen -b) and keywords (compgen -k) of bash 5.
static const char* const kBashReserved[] = {
    "alias", "bg", "bind", "break", "builtin", "caller", "case", "cd", "command", "compgen",
    "complete", "compopt", "continue", "coproc", "declare", "dirs", "disown", "do", "done", "echo",
    "elif", "else", "enable", "esac", "eval", "exec", "exit", "export", "false", "fc", "fg", "fi",
    "for", "function", "getopts", "hash", "help", "history", "if", "in", "jobs", "kill", "let",
    "local", "logout", "mapfile", "popd", "printf", "pushd", "pwd", "read", "readarray", "readonly",
    "return", "select", "set", "shift", "shopt", "source", "suspend", "test", "then", "time",
    "times", "trap", "true", "type", "typeset", "ulimit", "umask", "unalias", "unset", "until",
    "wait", "while", NULL
};

// The values go by position, so they must keep the order of ShellGlue's fields. The 1 allows a -
// in names; the NULLs stand for no profile file or line, no completion functions and no loading by
// itself.
const ShellGlue kBashGlue = {
    "bash", kVorlixBash, quote_posix, bashrc,
    "if [ -x @VORLIX@ ]; then eval \"$(@VORLIX@ init bash@CMD_OPTION@)\"; fi"
    "  # added by vorlix /init",
    kBashReserved, 1, NULL, NULL, NULL, "eval \"$(vorlix init bash)\"", NULL, 0};
