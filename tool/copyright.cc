#include "tool/copyright.h"

#include <errno.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>

#include "tool/context.h"
#include "tool/engine.h"
#include "tool/say.h"

extern char** environ;

int command_copyright(void) {
  char engine[4096];
  if (!engine_locate(engine, sizeof engine)) {
    say("cannot show the banner: vorlixcmp is neither beside vorlix nor on PATH");
    return STATUS_NOTHING;
  }
  fflush(stdout);
  char* argv[] = {(char*)"vorlixcmp", (char*)"copyright", NULL};
  pid_t pid;
  int err = posix_spawn(&pid, engine, NULL, NULL, argv, environ);
  if (err != 0) {
    say("cannot run %s: %s", shown(engine), strerror(err));
    return STATUS_NOTHING;
  }
  int ws = 0;
  while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
  }
  // The engine reports a banner written with status 1.
  return WIFEXITED(ws) && WEXITSTATUS(ws) == 1 ? STATUS_CHANGED : STATUS_NOTHING;
}
