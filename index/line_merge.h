// Writing an index anew with a few lines dropped and a few added, in one
// pass over the old one: the runs of lines that stay are copied as they
// stand, so the work is a read and a write of the file and the memory that
// of the change. The result is the one that sorting every line, dropping
// duplicates and joining them with LF would give.
#ifndef VORLIX_INDEX_LINE_MERGE_H
#define VORLIX_INDEX_LINE_MERGE_H

#include <stddef.h>

#include <vector>

#include "index/line_span.h"

struct LineOut {
  int (*write)(void* ctx, const char* data, size_t len);  // 0 when the write failed
  void* ctx;
};

enum MergeResult {
  MERGE_WRITE_FAILED = 0,
  MERGE_DONE = 1,
  MERGE_UNSORTED = 2,  // the old lines are out of order: nothing can be streamed
  MERGE_CUT_SHORT = 3,  // the old lines are a map of a file another program cut short
  MERGE_NO_MEMORY = 4,
};

// Where a merge put things in the file it wrote, for what describes that
// file by offsets (the names file): the runs of old bytes copied as they
// stand and the added lines, each in the order written.
struct MergeRun {
  size_t old_at, old_end;  // the old bytes [old_at, old_end)
  size_t new_at;           // written from here
};
struct MergeAdded {
  size_t new_at;  // add[add] written from here
  size_t add;
};
struct MergeLayout {
  std::vector<MergeRun> runs;
  std::vector<MergeAdded> added;
  size_t new_len = 0;  // all bytes written
  int no_memory = 0;   // the layout is incomplete; what was written is not
};

// Writes the lines of `data` (an index in line order, duplicates allowed)
// that `drop` (may be NULL) does not take, merged with `add` (in line order,
// no duplicates). A line both in `add` and dropped stays. `drop` may be
// called from several threads at once. Nothing is written unless the old
// lines are in order; a map cut short stops it part way. `layout` (may be
// NULL) is told where everything went.
MergeResult merge_lines(const char* data, size_t len, LineSpan add, int (*drop)(const Line* line, void* ctx),
                        void* drop_ctx, const LineOut* out, MergeLayout* layout = NULL);
inline MergeResult merge_lines(const char* data, size_t len, const Line* add, size_t add_count,
                               int (*drop)(const Line* line, void* ctx), void* drop_ctx, const LineOut* out,
                               MergeLayout* layout = NULL) {
  return merge_lines(data, len, LineSpan(add, add_count), drop, drop_ctx, out, layout);
}

#endif
