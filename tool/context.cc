/*
 * Works out the paths of the index, visits and uses files and keeps them in the Context for later
 * calls. A failure says why and stores nothing, so the next call tries again.
 */
#include "tool/context.h"

#include "index/paths.h"
#include "sys/path.h"
#include "tool/say.h"

int context_paths(Context* cx) {
  if (cx->have_paths) return 1;
  std::string index = index_file_path();
  // An empty index path leaves both others empty, so one test covers all three.
  std::string visits = index.empty() ? std::string() : visits_file_path(index);
  std::string uses = index.empty() ? std::string() : uses_file_path(index);
  if (visits.empty() || uses.empty()) {
    // A variable that names the index and still fails names one too long.
    if (const char* from = index_path_variable())
      say("cannot tell where the index is: %s is too long (the paths of the index's files must be shorter"
          " than %d bytes)", from, (int)SYS_PATH_MAX);
    else
      say("cannot tell where the index is: HOME is not set or not absolute;"
          " set HOME, XDG_DATA_HOME or VORLIX_INDEX");
    return 0;
  }
  cx->index = index, cx->visits = visits, cx->uses = uses;
  cx->have_paths = 1;
  return 1;
}
