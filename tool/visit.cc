#include "tool/visit.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "index/line_rules.h"
#include "index/paths.h"
#include "index/visits.h"
#include "sys/path.h"

int command_visit(Context* cx) {
  // The glue does not call the hook then; a hook of an older glue might.
  const char* off = getenv("VORLIX_NO_VISITS");
  if (off && strcmp(off, "1") == 0) return 0;
  char cwd[SYS_PATH_MAX], line[24 + INDEX_LINE_MAX + 1];
  if (!getcwd(cwd, sizeof cwd)) return 0;
  // When the visit was made goes before the index line, as a fold counts it.
  int at = snprintf(line, 24, "%lld ", (long long)time(NULL));
  int n = index_line_for_path(line + at, cwd, strlen(cwd), NULL);
  if (n < 0) return 0;
  // A relative index names a different file in every directory: the hook,
  // which runs in each, would leave a visits file in all of them.
  std::string index = index_file_path();
  if (index.empty() || index[0] != '/') return 0;
  std::string visits = visits_file_path(index);
  if (visits.empty()) return 0;
  cx->index = index, cx->visits = visits;
  visits_append(visits.c_str(), line, (size_t)(at + n), NULL);
  return 0;
}
