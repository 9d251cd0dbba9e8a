#include "tool/context.h"

#include "index/paths.h"
#include "tool/say.h"

int context_paths(Context* cx) {
  if (cx->have_paths) return 1;
  std::string index = index_file_path();
  std::string visits = index.empty() ? std::string() : visits_file_path(index);
  std::string uses = index.empty() ? std::string() : uses_file_path(index);
  if (visits.empty() || uses.empty()) {
    say("cannot tell where the index is: HOME is not set or not absolute;"
        " set HOME, XDG_DATA_HOME or VORLIX_INDEX");
    return 0;
  }
  cx->index = index, cx->visits = visits, cx->uses = uses;
  cx->have_paths = 1;
  return 1;
}
