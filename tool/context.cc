#include "tool/context.h"

#include <signal.h>
#include <unistd.h>

#include "index/paths.h"
#include "tool/say.h"

int context_paths(Context* cx) {
  if (cx->have_paths) return 1;
  if (!index_file_path(cx->index, sizeof cx->index) ||
      !visits_file_path(cx->index, cx->visits, sizeof cx->visits)) {
    say("cannot tell where the index is: set HOME or VORLIX_INDEX");
    return 0;
  }
  cx->have_paths = 1;
  return 1;
}

void end_by_signal(int sig) {
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigaction(sig, &dfl, NULL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  raise(sig);
  sigprocmask(SIG_UNBLOCK, &set, NULL);
  _exit(128 + sig);
}
