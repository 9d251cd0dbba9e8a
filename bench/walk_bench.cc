// The walk behind /scan as one process: walks each DIR and writes the
// lines, which the walk gives in index order, to OUT.
//   walk_bench [--threads N] [--hidden] OUT DIR...
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "walk/walk.h"

// The lines, in order already, written through one buffer.
static int write_lines(const WalkResult* r, const char* out_path) {
  FILE* f = fopen(out_path, "we");
  if (!f) return 0;
  for (const Line& l : r->found_lines()) {
    fwrite(l.text, 1, l.len, f);
    fputc('\n', f);
  }
  int ok = !ferror(f);
  return fclose(f) == 0 && ok;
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
  return ok ? 0 : 1;
}
