// The names file of an index a merge has just rewritten, made from the old
// index's names file and where the merge put things, without reading the
// new index: a rescan or a prune of a few lines in a large index then costs
// a pass over the offsets rather than over every line. The file is the one
// names_sidecar_build would make from the new index, byte for byte.
#ifndef VORLIX_INDEX_NAMES_UPDATE_H
#define VORLIX_INDEX_NAMES_UPDATE_H

#include <sys/stat.h>

#include "index/line_merge.h"
#include "index/lines.h"
#include "sys/file_io.h"

enum NamesUpdate {
  NAMES_UPDATED = 1,
  NAMES_NO_START = 0,  // nothing was made (the old index lost pages while read): build it whole
  NAMES_NONE = -1,     // none is kept (too many names, or memory ran out)
};

// For the index file `target`, rewritten by a merge of the old index's
// text `old_data` with the lines `add` that told `layout`; under the
// index's lock, once the new index is in place. The old index's names file
// is the start where it names the old file, of status `old_st` (NULL: there
// was none); otherwise the new lines are read as the merge wrote them.
NamesUpdate names_sidecar_update(const char* target, const struct stat* old_st, const char* old_data,
                                 const MergeLayout* layout, const Line* add);

// The same in two steps, so that the work can be done while the new index
// is still being synced: the file made before the rename, then written
// naming the index as it stands after it.
struct NamesUpdateJob {
  NamesUpdate outcome = NAMES_NO_START;
  Bytes made = {NULL, 0, 0};
  size_t text_len = 0;
};
void names_update_prepare(NamesUpdateJob* job, const char* target, const struct stat* old_st,
                          const char* old_data, const MergeLayout* layout, const Line* add);
// Writes what was made (or removes the old file when nothing could be);
// frees the job.
NamesUpdate names_update_finish(NamesUpdateJob* job, const char* target);

#endif
