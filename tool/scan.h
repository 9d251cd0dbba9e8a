// vorlix /scan [--hidden] [--one-file-system] [--exclude PATTERN]... [--quiet] [--no-ignore] [DIR...]
#ifndef VORLIX_TOOL_SCAN_H
#define VORLIX_TOOL_SCAN_H

#include <string>

#include "index/line_span.h"
#include "tool/context.h"

// Indexes every directory at or below each DIR (default: home): the lines
// at or below them are replaced, all others kept. Returns the exit status.
int command_scan(Context* cx, char** args, int count);

// The index after a scan: `lines` (the old index and the visits) with the
// lines found added, and without those at or below a root that the index
// held before the walk and the walk did not find again, where the exclude
// patterns match them or `is_gone` shows them gone. One the walk's hidden,
// mount or git ignore rules kept it from (or an unreadable directory)
// stays: a directory gone to or added is indexed whatever they say. A line
// at or below a root that came in while the walk ran (an md, say) is kept:
// the walk may have passed its place already.
struct ScanMerge {
  const char* const* root_lines;
  const size_t* root_lens;
  int root_count;
  LineSpan found;  // the walk's lines, in line order, without duplicates
  const Line* before;  // the index's lines before the walk, sorted, unique
  size_t before_count;
  const std::string* excludes;
  size_t exclude_count;
  int (*is_gone)(const char* path);  // dir_proven_gone_below_existing; tests give their own
};
int scan_merge(LineList* lines, void* merge);

#endif
