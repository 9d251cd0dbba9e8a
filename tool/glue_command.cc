#include "tool/glue_command.h"

#include <limits.h>
#include <stdio.h>

#include "shell/glue.h"
#include "sys/process.h"
#include "tool/cli.h"
#include "tool/say.h"

int command_print_glue(Context*, char** args, int count) {
  if (count != 1) return usage_error("init takes one shell name: bash, zsh or fish");
  const ShellGlue* g = glue_for(args[0]);
  if (!g) return usage_error("there is no glue for %s; bash, zsh and fish have one", args[0]);
  char self[PATH_MAX];
  if (!self_path(self, sizeof self)) {
    say("cannot tell where this program is");
    return STATUS_NOTHING;
  }
  glue_expand(stdout, g, g->text, self);
  return fflush(stdout) == 0 ? STATUS_CHANGED : STATUS_NOTHING;
}
