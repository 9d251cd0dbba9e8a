// The walk behind /scan as one process: walks each DIR and writes the
// lines, which the walk gives in index order, to OUT.
//   walk_bench [--threads N] [--hidden] OUT DIR...
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "walk/walk.h"

// The lines, in order already, written in one go.
static int write_lines(const WalkResult* r, const char* out_path) {
  int fd = open(out_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int ok = fd >= 0 && write(fd, r->lines, r->len) == (ssize_t)r->len;
  if (fd >= 0) close(fd);
  return ok;
}

int main(int argc, char** argv) {
  WalkOptions o = {};
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; i++) {
    if (strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      o.threads = atoi(argv[++i]);
    } else if (strcmp(argv[i], "--hidden") == 0) {
      o.hidden = 1;
    }
  }
  if (argc - i < 2) {
    fprintf(stderr, "usage: %s [--threads N] [--hidden] OUT DIR...\n", argv[0]);
    return 2;
  }
  const char* out = argv[i++];
  o.roots = argv + i;
  o.root_count = argc - i;
  WalkResult r;
  int ok = walk_run(&o, &r) && write_lines(&r, out);
  fprintf(stderr, "%zu directories, %zu skipped names, %zu too long, %zu unreadable, %zu mounts skipped\n",
          r.counts.found, r.counts.skipped_names, r.counts.skipped_long, r.counts.unreadable,
          r.counts.mounts_skipped);
  walk_result_free(&r);
  return ok ? 0 : 1;
}
