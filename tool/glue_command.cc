#include "tool/glue_command.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "shell/glue.h"
#include "tool/context.h"
#include "tool/say.h"
#include "tool/self.h"
#include "tool/usage.h"

int command_print_glue(char** args, int count) {
  if (count != 1) return usage_error("%sinit takes one shell name: bash, zsh or fish", NULL);
  const ShellGlue* g = glue_for(args[0]);
  if (!g) return usage_error("there is no glue for %s; bash, zsh and fish have one", args[0]);
  char self[PATH_MAX];
  if (!self_path(self, sizeof self)) {
    say("cannot tell where this program is");
    return STATUS_NOTHING;
  }
  glue_expand(stdout, g, g->text, self);
  // A write that failed before the last one leaves only the error mark.
  if (fflush(stdout) != 0 || ferror(stdout)) {
    say("cannot print the glue: %s", strerror(errno));
    return STATUS_NOTHING;
  }
  return STATUS_CHANGED;
}
