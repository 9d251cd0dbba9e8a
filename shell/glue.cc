#include "shell/glue.h"

#include <string.h>

const ShellGlue* glue_for(const char* shell) {
  if (!shell) return NULL;
  if (strcmp(shell, "bash") == 0) return &kBashGlue;
  if (strcmp(shell, "zsh") == 0) return &kZshGlue;
  if (strcmp(shell, "fish") == 0) return &kFishGlue;
  return NULL;
}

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

void glue_expand(FILE* out, const ShellGlue* g, const char* text, const char* path) {
  static const char kSlot[] = "@VORLIX@";
  for (;;) {
    const char* slot = strstr(text, kSlot);
    if (!slot) break;
    fwrite(text, 1, (size_t)(slot - text), out);
    g->quote(out, path);
    text = slot + sizeof kSlot - 1;
  }
  fputs(text, out);
}
