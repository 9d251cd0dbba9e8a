#include "shell/glue.h"
#include "shell/home_file.h"

#include <string.h>
#include <unistd.h>

#include <string>

// shell/vorlix.tcsh, made into this array at build time.
extern const char kVorlixTcsh[];

// The path in single quotes as tcsh reads it: ' becomes '\'', and a line
// feed, which would end the line, \ and a line feed. A ! is history's
// only where typed, never in the glue tcsh evaluates.
static void quote_tcsh(FILE* out, const char* path) {
  fputc('\'', out);
  for (const char* p = path; *p; p++) {
    if (*p == '\'')
      fputs("'\\''", out);
    else if (*p == '\n')
      fputs("\\\n", out);
    else
      fputc(*p, out);
  }
  fputc('\'', out);
}

// tcsh reads ~/.tcshrc, or ~/.cshrc where there is none.
static bool tcshrc(std::string* out) {
  if (!home_file(out, NULL, "", ".tcshrc")) return false;
  if (access(out->c_str(), F_OK) == 0) return true;
  std::string cshrc = *out;
  cshrc.replace(cshrc.size() - sizeof ".tcshrc" + 1, std::string::npos, ".cshrc");
  if (access(cshrc.c_str(), F_OK) == 0) *out = cshrc;
  return true;
}

// tcsh's builtins and keywords (builtins; the words of if, foreach,
// switch and while), and the aliases it runs by itself.
static const char* const kTcshReserved[] = {
    "alias", "alloc", "bg", "bindkey", "break", "breaksw", "builtins", "bye", "case", "cd", "chdir",
    "complete", "continue", "default", "dirs", "echo", "echotc", "else", "end", "endif", "endsw",
    "eval", "exec", "exit", "fg", "filetest", "foreach", "glob", "goto", "hashstat", "history",
    "hup", "if", "jobs", "kill", "limit", "log", "login", "logout", "ls-F", "newgrp", "nice",
    "nohup", "notify", "onintr", "popd", "printenv", "pushd", "rehash", "repeat", "sched", "set",
    "setenv", "settc", "setty", "shift", "source", "stop", "suspend", "switch", "telltc", "termname",
    "time", "umask", "unalias", "unhash", "unlimit", "unset", "unsetenv", "wait",
    "watchlog", "where", "which", "while", "beepcmd", "cwdcmd", "jobcmd", "helpcommand", "periodic",
    "postcmd", "precmd", "shell", NULL
};

// A name with - cannot name the variable the glue keeps for it.
const ShellGlue kTcshGlue = {
    "tcsh", kVorlixTcsh, quote_tcsh, tcshrc,
    "if ( -x @VORLIX@ ) eval \"`@VORLIX@ init tcsh@CMD_OPTION@`\"  # added by vorlix /init",
    kTcshReserved, 0, NULL, NULL, NULL, "eval \"`vorlix init tcsh`\"", NULL, 1};
