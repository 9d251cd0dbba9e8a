#include "shell/glue.h"
#include "shell/home_file.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "sys/path.h"

// shell/vorlix.sh, made into this array at build time; dash, ksh93 and mksh
// load the same text and differ only in the file they start from.
extern const char kVorlixSh[];

static bool kshrc(std::string* out) { return home_file(out, NULL, "", ".kshrc"); }
static bool mkshrc(std::string* out) { return home_file(out, NULL, "", ".mkshrc"); }

// dash reads the file ENV names, and only that. The value must be a plain
// absolute path: the shell expands ENV, and we cannot.
static bool env_file(std::string* out) {
  const char* env = getenv("ENV");
  if (!env || !*env) return home_file(out, NULL, "", ".shrc");
  if (env[0] != '/') return false;
  for (const char* p = env; *p; p++)
    if (*p == '$' || *p == '`' || *p == '~') return false;
  *out = env;
  return out->size() < SYS_PATH_MAX;
}

// Where a login sets ENV for dash, when the environment has none.
static bool profile(std::string* out) { return home_file(out, NULL, "", ".profile"); }

// The builtins and keywords of dash, ksh93 and mksh that a plain word can
// name (POSIX's, and typeset, print, whence... of the two ksh).
static const char* const kShReserved[] = {
    "alias", "bg", "break", "builtin", "case", "cd", "command", "continue", "do", "done", "echo",
    "elif", "else", "esac", "eval", "exec", "exit", "export", "false", "fc", "fg", "fi", "for",
    "function", "getopts", "hash", "if", "in", "jobs", "kill", "let", "local", "print", "printf",
    "pwd", "read", "readonly", "return", "select", "set", "shift", "test", "then", "time", "times",
    "trap", "true", "type", "typeset", "ulimit", "umask", "unalias", "unset", "until", "wait",
    "whence", "while", NULL
};

#define SH_TYPED_LINE "eval \"$(vorlix init sh)\""
#define SH_LOAD_LINE \
  "if [ -x @VORLIX@ ]; then eval \"$(@VORLIX@ init sh@CMD_OPTION@)\"; fi  # added by vorlix /init"

// ksh93 and mksh read ~/.profile too at a login, and the file ENV names in
// place of their own ~/.kshrc and ~/.mkshrc: the line leaves them be
// (KSH_VERSION is set in both, in dash never). Left unexported, ENV reaches
// no shell started later either, whatever it is.
#define SH_PROFILE_LINE \
  "if [ -z \"${KSH_VERSION-}\" ]; then ENV=$HOME/.shrc; fi  # added by vorlix /init"

const ShellGlue kShGlue = {"sh", kVorlixSh, quote_posix, env_file, SH_LOAD_LINE, kShReserved, 0,
                           profile, SH_PROFILE_LINE, NULL, SH_TYPED_LINE, NULL, 0};
const ShellGlue kKshGlue = {"ksh", kVorlixSh, quote_posix, kshrc, SH_LOAD_LINE, kShReserved, 0,
                            NULL, NULL, NULL, SH_TYPED_LINE, NULL, 0};
const ShellGlue kMkshGlue = {"mksh", kVorlixSh, quote_posix, mkshrc, SH_LOAD_LINE, kShReserved, 0,
                             NULL, NULL, NULL, SH_TYPED_LINE, NULL, 0};
