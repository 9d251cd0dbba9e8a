// The names file of an index a merge has just rewritten, without reading
// the new index back: carried over from the old index's names file where
// the merge added few lines (md, rd, a prune, a rescan of a subtree: a pass
// over its offsets), otherwise built afresh from the lines as the merge
// wrote them (a whole scan, so that a wrong file does not live on). Either
// way it is the file a build of the new index gives, byte for byte.
#ifndef VORLIX_INDEX_NAMES_UPDATE_H
#define VORLIX_INDEX_NAMES_UPDATE_H

#include <sys/stat.h>

#include "index/line_merge.h"
#include "index/line_span.h"
#include "index/lines.h"
#include "index/names_build.h"

enum NamesUpdate {
  NAMES_UPDATED = 1,
  NAMES_NO_START = 0,  // nothing was made (the old index lost pages while read): build it whole
  NAMES_NONE = -1,     // none is kept (memory ran out)
  NAMES_LATER = 2,     // too many names to make here: made in the background
};

// In two steps, so that the work is done while the new index is still
// being synced: the file made before the rename, then written naming the
// index as it stands after it.
struct NamesUpdateJob {
  NamesUpdate outcome = NAMES_NO_START;
  NamesImage made;
  uint64_t text_len = 0;
};

// For the index file `target`, rewritten by a merge of the old index's
// text `old_data` with the lines `add` that told `layout`. The old index's
// names file is the start where it names the old file, of status `old_st`
// (NULL: there was none).
void names_update_prepare(NamesUpdateJob* job, const char* target, const struct stat* old_st, const char* old_data,
                          const MergeLayout* layout, LineSpan add);

// Writes what was made beside the index file `target` (or removes the old
// file when nothing could be made), under the index's lock once the new
// index is in place.
NamesUpdate names_update_finish(NamesUpdateJob* job, const char* target);

#endif
