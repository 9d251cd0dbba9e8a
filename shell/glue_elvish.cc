#include "shell/glue.h"
#include "shell/home_file.h"

// shell/vorlix.elv, made into this array at build time.
extern const char kVorlixElvish[];

// A path of printable ASCII in single quotes, where '' is a quote; any
// other in double quotes, every byte outside printable ASCII as \xHH.
static void quote_elvish(FILE* out, const char* path) {
  bool printable = true;
  for (const char* p = path; *p; p++)
    if ((unsigned char)*p < 0x20 || (unsigned char)*p >= 0x7F) printable = false;
  fputc(printable ? '\'' : '"', out);
  for (const char* p = path; *p; p++) {
    unsigned char c = (unsigned char)*p;
    if (printable && c == '\'')
      fputs("''", out);
    else if (printable)
      fputc(c, out);
    else if (c == '"' || c == '\\')
      fprintf(out, "\\%c", c);
    else if (c < 0x20 || c >= 0x7F)
      fprintf(out, "\\x%02x", c);
    else
      fputc(c, out);
  }
  fputc(printable ? '\'' : '"', out);
}

static bool rc_elv(std::string* out) {
  return home_file(out, "XDG_CONFIG_HOME", "/.config", "elvish/rc.elv");
}

// elvish's special commands and the builtin functions a user types most
// (cd, echo, put...): a function of ours would hide them at the prompt.
static const char* const kElvishReserved[] = {
    "and", "break", "cd", "coalesce", "continue", "del", "each", "echo", "eval", "exit", "fail",
    "fn", "for", "if", "or", "pragma", "print", "put", "return", "set", "tmp", "try", "use", "var",
    "while", "with", NULL
};

// The line names the builtins through their module: the lines above it may
// define functions named eval or slurp.
const ShellGlue kElvishGlue = {
    "elvish", kVorlixElvish, quote_elvish, rc_elv,
    "use builtin; if (builtin:has-external @VORLIX@) { builtin:eval (@VORLIX@ init elvish@CMD_OPTION@ | "
    "builtin:slurp) }  # added by vorlix /init",
    kElvishReserved, 1, NULL, NULL, NULL, "eval (vorlix init elvish | slurp)", NULL, 0};
