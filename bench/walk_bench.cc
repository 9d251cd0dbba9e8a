// The walk behind /scan as one process: walks each DIR, sorts the lines
// once as the scan does, and writes them to OUT.
//   walk_bench [--threads N] [--hidden] OUT DIR...
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "walk/walk.h"

struct Piece {
  const char* text;
  size_t len;
};

static bool piece_less(const Piece& a, const Piece& b) {
  int c = memcmp(a.text, b.text, a.len < b.len ? a.len : b.len);
  return c ? c < 0 : a.len < b.len;
}

// The lines in order, written in one go.
static int write_sorted(const WalkResult* r, const char* out_path) {
  Piece* pieces = (Piece*)malloc(sizeof(Piece) * (r->counts.found + 1));
  if (!pieces) return 0;
  size_t n = 0;
  for (size_t i = 0; i < r->len;) {
    const char* end = (const char*)memchr(r->lines + i, '\n', r->len - i);
    pieces[n++] = Piece{r->lines + i, (size_t)(end - (r->lines + i)) + 1};
    i += pieces[n - 1].len;
  }
  std::sort(pieces, pieces + n, piece_less);
  char* sorted = (char*)malloc(r->len + 1);
  if (!sorted) return 0;
  size_t at = 0;
  for (size_t i = 0; i < n; i++) memcpy(sorted + at, pieces[i].text, pieces[i].len), at += pieces[i].len;
  free(pieces);
  int fd = open(out_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int ok = fd >= 0 && write(fd, sorted, at) == (ssize_t)at;
  if (fd >= 0) close(fd);
  free(sorted);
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
  int ok = walk_run(&o, &r) && write_sorted(&r, out);
  fprintf(stderr, "%zu directories, %zu skipped names, %zu too long, %zu unreadable, %zu mounts skipped\n",
          r.counts.found, r.counts.skipped_names, r.counts.skipped_long, r.counts.unreadable,
          r.counts.mounts_skipped);
  walk_result_free(&r);
  return ok ? 0 : 1;
}
