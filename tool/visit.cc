#include "tool/visit.h"

#include <string.h>
#include <unistd.h>

#include "index/line_rules.h"
#include "index/paths.h"
#include "index/visits.h"
#include "sys/path.h"

int command_visit(Context* cx) {
  char cwd[SYS_PATH_MAX], line[INDEX_LINE_MAX + 1];
  if (!getcwd(cwd, sizeof cwd)) return 0;
  int n = index_line_for_path(line, cwd, strlen(cwd), NULL);
  if (n < 0) return 0;
  // A relative index names a different file in every directory: the hook,
  // which runs in each, would leave a visits file in all of them.
  if (!index_file_path(cx->index, sizeof cx->index) || cx->index[0] != '/' ||
      !visits_file_path(cx->index, cx->visits, sizeof cx->visits))
    return 0;
  visits_append(cx->visits, line, (size_t)n, NULL);
  return 0;
}
