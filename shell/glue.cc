/*
 * Finds the glue for a shell and writes its text with the slots filled in. glue_for and
 * glue_for_program pick the ShellGlue, whose quote function and name lists the other calls then
 * use. glue_expand writes the command name unquoted, so the name should have passed
 * glue_name_check for the same shell first.
 */
#include "shell/glue.h"

#include <string.h>

#include <string>

#include "sys/path.h"

const ShellGlue* glue_for(const char* shell) {
  if (!shell) return NULL;
  if (strcmp(shell, "bash") == 0) return &kBashGlue;
  if (strcmp(shell, "zsh") == 0) return &kZshGlue;
  if (strcmp(shell, "fish") == 0) return &kFishGlue;
  if (strcmp(shell, "sh") == 0 || strcmp(shell, "dash") == 0) return &kShGlue;
  if (strcmp(shell, "ksh") == 0 || strcmp(shell, "ksh93") == 0) return &kKshGlue;
  if (strcmp(shell, "mksh") == 0) return &kMkshGlue;
  if (strcmp(shell, "elvish") == 0) return &kElvishGlue;
  if (strcmp(shell, "xonsh") == 0) return &kXonshGlue;
  if (strcmp(shell, "tcsh") == 0) return &kTcshGlue;
  return NULL;
}

// The name is copied because a string_view need not end in a NUL, which strcmp needs.
const ShellGlue* glue_for_program(std::string_view path) {
  std::string name(path_name(path));
  // Debian's other builds of the same shells.
  if (name == "mksh-static" || name == "lksh") name = "mksh";
  if (name == "rbash") name = "bash";
  return glue_for(name.c_str());
}

// Nothing can be escaped inside single quotes, so a quote closes them, adds \' and opens them
// again: it's becomes 'it'\''s'.
void quote_posix(FILE* out, const char* path) {
  fputc('\'', out);
  for (const char* p = path; *p; p++) {
    if (*p == '\'')
      fputs("'\\''", out);
    else
      fputc(*p, out);
  }
  fputc('\'', out);
}

// `text` without its jump part, marks and all, and the blank line before it.
static std::string without_jump_part(const char* text) {
  // The newline that starts kStart is the blank line's own. If either mark is absent, the text
  // stays whole.
  static const char kStart[] = "\n# --- jump part ---\n", kEnd[] = "# --- end of part ---\n";
  std::string s = text;
  size_t from = s.find(kStart);
  if (from == std::string::npos) return s;
  size_t to = s.find(kEnd, from);
  if (to == std::string::npos) return s;
  return s.erase(from, to + sizeof kEnd - 1 - from);
}

// Makes a single pass: what fills a slot is not searched again, so an @ in the path stays as it
// is.
void glue_expand(FILE* out, const ShellGlue* g, const char* whole, const char* path,
                 const char* cmd, int jump) {
  // The order must match the branches below, which go by index.
  static const char* const kSlots[] = {"@VORLIX@", "@CMD_OPTION@", "@CMD@", "@JUMP@", "@CMD_LIST@"};
  int plain = strcmp(cmd, GLUE_DEFAULT_COMMAND) == 0;
  std::string kept = jump ? std::string(whole) : without_jump_part(whole);
  const char* text = kept.c_str();
  for (;;) {
    const char* slot = strchr(text, '@');
    if (!slot) break;
    fwrite(text, 1, (size_t)(slot - text), out);
    size_t which = 0, n = 0;
    for (; which < sizeof kSlots / sizeof *kSlots; which++) {
      n = strlen(kSlots[which]);
      if (strncmp(slot, kSlots[which], n) == 0) break;
    }
    // With jump set and cmd "vx", @CMD_OPTION@ gives " --jump --cmd vx"; with neither jump nor
    // another name it gives nothing. An @ that starts no slot is written as it stands, and the
    // search goes on right after it.
    if (which == 0)
      g->quote(out, path);
    else if (which == 1)
      fprintf(out, "%s%s%s", jump ? " --jump" : "", plain ? "" : " --cmd ", plain ? "" : cmd);
    else if (which == 2)
      fputs(cmd, out);
    else if (which == 3)
      fputs(jump ? " --jump" : "", out);
    else if (which == 4)
      fprintf(out, "%s%s%s%s", jump ? ", '--jump'" : "", plain ? "" : ", '--cmd', '", plain ? "" : cmd,
              plain ? "" : "'");
    else
      fputc('@', out), n = 1;
    text = slot + n;
  }
  fputs(text, out);
}

// The first reason that applies is returned. "my-cd" is plain only where dash_in_names is set.
GlueName glue_name_check(const ShellGlue* g, const char* name) {
  static const char kWord[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
  if (!*name || name[strspn(name, kWord)] != '\0' || (*name >= '0' && *name <= '9') ||
      *name == '-' || (!g->dash_in_names && strchr(name, '-')))
    return GLUE_NAME_NOT_PLAIN;
  for (const char* const* r = g->reserved; *r; r++)
    if (strcmp(name, *r) == 0) return GLUE_NAME_RESERVED;
  // Must precede the test for a leading _, which would otherwise claim these names as completion
  // functions.
  if (strncmp(name, "__vorlix", 8) == 0) return GLUE_NAME_OURS;
  if (name[0] == '_') return GLUE_NAME_COMPLETION;
  for (const char* const* f = g->completion_functions; f && *f; f++)
    if (strcmp(name, *f) == 0) return GLUE_NAME_COMPLETION;
  return GLUE_NAME_OK;
}
