#include "tool/context.h"

#include "index/paths.h"
#include "sys/path.h"
#include "tool/say.h"

int context_paths(Context* cx) {
  if (cx->have_paths) return 1;
  char index[SYS_PATH_MAX], visits[SYS_PATH_MAX], uses[SYS_PATH_MAX];  // as the names are written
  if (!index_file_path(index, sizeof index) || !visits_file_path(index, visits, sizeof visits) ||
      !uses_file_path(index, uses, sizeof uses)) {
    say("cannot tell where the index is: HOME is not set or not absolute;"
        " set HOME, XDG_DATA_HOME or VORLIX_INDEX");
    return 0;
  }
  cx->index = index, cx->visits = visits, cx->uses = uses;
  cx->have_paths = 1;
  return 1;
}
