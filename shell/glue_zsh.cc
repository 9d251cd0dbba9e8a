#include "shell/glue.h"
#include "shell/home_file.h"

// shell/vorlix.zsh, made into this array at build time.
extern const char kVorlixZsh[];

static bool zshrc(std::string* out) { return home_file(out, "ZDOTDIR", "", ".zshrc"); }

// zsh 5's builtins and reserved words (${(k)builtins} ${(k)reswords}).
static const char* const kZshReserved[] = {
    "alias", "autoload", "bg", "bindkey", "break", "builtin", "bye", "case", "cd", "chdir",
    "command", "compadd", "comparguments", "compcall", "compctl", "compdescribe", "compfiles",
    "compgroups", "compquote", "compset", "comptags", "comptry", "compvalues", "continue", "coproc",
    "declare", "dirs", "disable", "disown", "do", "done", "echo", "echotc", "echoti", "elif",
    "else", "emulate", "enable", "end", "esac", "eval", "exec", "exit", "export", "false", "fc",
    "fg", "fi", "float", "for", "foreach", "function", "functions", "getln", "getopts", "hash",
    "history", "if", "integer", "jobs", "kill", "let", "limit", "local", "log", "logout",
    "nocorrect", "noglob", "popd", "print", "printf", "private", "pushd", "pushln", "pwd", "r",
    "read", "readonly", "rehash", "repeat", "return", "sched", "select", "set", "setopt", "shift",
    "source", "suspend", "test", "then", "time", "times", "trap", "true", "ttyctl", "type",
    "typeset", "ulimit", "umask", "unalias", "unfunction", "unhash", "unlimit", "unset", "unsetopt",
    "until", "vared", "wait", "whence", "where", "which", "while", "zcompile", "zformat", "zle",
    "zmodload", "zparseopts", "zregexparse", "zstyle", NULL
};

// The functions of zsh's completion system (compinit's and its helpers')
// that are no builtins; its builtins (compadd, ...) are above.
static const char* const kZshCompletionFunctions[] = {"compdef", "compinit", "compaudit", "compdump",
                                                      "compinstall", NULL};

const ShellGlue kZshGlue = {
    "zsh", kVorlixZsh, quote_posix, zshrc,
    "if [ -x @VORLIX@ ]; then eval \"$(@VORLIX@ init zsh@CMD_OPTION@)\"; fi"
    "  # added by vorlix /init",
    kZshReserved, 1, NULL, NULL, kZshCompletionFunctions, "eval \"$(vorlix init zsh)\"", NULL, 0};
