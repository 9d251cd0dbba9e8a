#include "tool/copyright.h"

#include <stdio.h>
#include <string.h>
#include <sys/wait.h>

#include "sys/path.h"
#include "sys/process.h"
#include "tool/context.h"
#include "tool/engine.h"
#include "tool/say.h"

int command_copyright(void) {
  char engine[SYS_PATH_MAX];
  if (!engine_locate(engine, sizeof engine)) {
    say("cannot show the banner: vorlixcmp is neither beside vorlix nor on PATH");
    return STATUS_NOTHING;
  }
  // Nothing of ours may come after the banner; a failed flush shows as the run ends.
  fflush(stdout);
  char* argv[] = {(char*)"vorlixcmp", (char*)"copyright", NULL};
  pid_t pid;
  SysError err = {0, NULL};
  int ws = 0;
  if (!process_spawn(&pid, engine, argv, NULL, 0, 0, &err)) {
    say("cannot run %s: %s", engine, strerror(err.code));
    return STATUS_NOTHING;
  }
  process_wait(pid, &ws, NULL);
  // The engine reports a banner written with status 1.
  return WIFEXITED(ws) && WEXITSTATUS(ws) == 1 ? STATUS_CHANGED : STATUS_NOTHING;
}
