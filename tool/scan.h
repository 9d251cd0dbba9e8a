// vorlix /scan [--hidden] [--one-file-system] [--exclude PATTERN]... [DIR...]
#ifndef VORLIX_TOOL_SCAN_H
#define VORLIX_TOOL_SCAN_H

#include "index/lines.h"
#include "tool/context.h"

// Indexes every directory at or below each DIR (default: home): the lines
// at or below them are replaced, all others kept. Returns the exit status.
int command_scan(Context* cx, char** args, int count);

// The index after a scan: `lines` (the index and the visits as they are
// now) without the lines at or below a root that the index held when the
// scan began, with the lines found added. A line that came in meanwhile
// (an md during the walk) is kept.
struct ScanMerge {
  const char* const* root_lines;
  const size_t* root_lens;
  int root_count;
  const char* found;  // the walk's lines, LF after each
  size_t found_len;
  const LineList* before;  // sorted lines at or below a root when the scan began; NULL: all go
};
int scan_merge(LineList* lines, void* merge);

#endif
