#include "tool/context.h"

#include "index/paths.h"
#include "tool/say.h"

int context_paths(Context* cx) {
  if (cx->have_paths) return 1;
  if (!index_file_path(cx->index, sizeof cx->index) ||
      !visits_file_path(cx->index, cx->visits, sizeof cx->visits) ||
      !uses_file_path(cx->index, cx->uses, sizeof cx->uses)) {
    say("cannot tell where the index is: HOME is not set or not absolute;"
        " set HOME, XDG_DATA_HOME or VORLIX_INDEX");
    return 0;
  }
  cx->have_paths = 1;
  return 1;
}
