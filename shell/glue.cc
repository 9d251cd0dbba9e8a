/*
 * Finds a shell's glue by name, fills in its template text and judges whether a name can be given
 * to its function. What differs between shells, quoting included, comes from the ShellGlue table
 * passed in.
 */
#include "shell/glue.h"

#include <string.h>

const ShellGlue* glue_for(const char* shell) {
  if (!shell) return NULL;
  if (strcmp(shell, "bash") == 0) return &kBashGlue;
  if (strcmp(shell, "zsh") == 0) return &kZshGlue;
  if (strcmp(shell, "fish") == 0) return &kFishGlue;
  if (strcmp(shell, "sh") == 0 || strcmp(shell, "dash") == 0) return &kShGlue;
  if (strcmp(shell, "ksh") == 0 || strcmp(shell, "ksh93") == 0) return &kKshGlue;
  if (strcmp(shell, "mksh") == 0) return &kMkshGlue;
  return NULL;
}

void quote_posix(FILE* out, const char* path) {
  fputc('\'', out);
  for (const char* p = path; *p; p++) {
    // Nothing can be escaped inside single quotes, so the string is closed, an escaped quote
    // written and the string reopened.
    if (*p == '\'')
      fputs("'\\''", out);
    else
      fputc(*p, out);
  }
  fputc('\'', out);
}

void glue_expand(FILE* out, const ShellGlue* g, const char* text, const char* path,
                 const char* cmd) {
  static const char* const kSlots[] = {"@VORLIX@", "@CMD_OPTION@", "@CMD@"};
  int plain = strcmp(cmd, GLUE_DEFAULT_COMMAND) == 0;
  for (;;) {
    const char* slot = strchr(text, '@');
    if (!slot) break;
    fwrite(text, 1, (size_t)(slot - text), out);
    size_t which = 0, n = 0;
    // With no match `which` ends at 3, and the lone @ is copied and stepped over by one byte. The
    // closing @ in each slot keeps @CMD@ from matching the start of @CMD_OPTION@.
    for (; which < sizeof kSlots / sizeof *kSlots; which++) {
      n = strlen(kSlots[which]);
      if (strncmp(slot, kSlots[which], n) == 0) break;
    }
    if (which == 0)
      g->quote(out, path);
    else if (which == 1)
      fprintf(out, "%s%s", plain ? "" : " --cmd ", plain ? "" : cmd);
    else if (which == 2)
      fputs(cmd, out);
    else
      fputc('@', out), n = 1;
    text = slot + n;
  }
  fputs(text, out);
}

GlueName glue_name_check(const ShellGlue* g, const char* name) {
  static const char kWord[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
  if (!*name || name[strspn(name, kWord)] != '\0' || (*name >= '0' && *name <= '9') ||
      *name == '-' || (!g->dash_in_names && strchr(name, '-')))
    return GLUE_NAME_NOT_PLAIN;
  for (const char* const* r = g->reserved; *r; r++)
    if (strcmp(name, *r) == 0) return GLUE_NAME_RESERVED;
  // Tested before the plain underscore below, which would otherwise report these names as a
  // completion system's.
  if (strncmp(name, "__vorlix", 8) == 0) return GLUE_NAME_OURS;
  if (name[0] == '_') return GLUE_NAME_COMPLETION;
  for (const char* const* f = g->completion_functions; f && *f; f++)
    if (strcmp(name, *f) == 0) return GLUE_NAME_COMPLETION;
  return GLUE_NAME_OK;
}
