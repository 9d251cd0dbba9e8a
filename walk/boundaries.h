// The index lines where the walk must not simply go on: the other roots
// (each walked on its own) and mount points it does not enter. Kept sorted,
// so that a directory asks only whether one of them lies below it.
#ifndef VORLIX_WALK_BOUNDARIES_H
#define VORLIX_WALK_BOUNDARIES_H

#include <stddef.h>

#include <string>
#include <vector>

enum BoundaryKind {
  BOUNDARY_NONE = 0,
  BOUNDARY_ROOT = 1,  // walked as a root of its own
  BOUNDARY_MOUNT = 2  // a mount point not entered
};

struct Boundary {
  std::string line;  // an index line
  int kind;
};

typedef std::vector<Boundary> BoundaryList;

// Adds a copy of an index line.
void boundary_add(BoundaryList* list, const char* line, size_t len, int kind);
// Sorts and drops repeats; a line that is both a root and a mount is a root.
void boundary_sort(BoundaryList* list);
// The kind of the line itself (BOUNDARY_NONE when it is none); after sorting.
int boundary_kind(const BoundaryList* list, const char* line, size_t len);
// 1 when some boundary lies strictly below the directory of this line.
int boundary_below(const BoundaryList* list, const char* line, size_t len);

#endif
