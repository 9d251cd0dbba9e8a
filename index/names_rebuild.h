// Making the names file again where a lookup found it unusable (missing,
// of another state of the index or a copy of it, damaged): in a process of
// its own (sys/detached.h) that the shell never waits for, so that an index
// written by hand or copied costs one slow lookup, not every one.
#ifndef VORLIX_INDEX_NAMES_REBUILD_H
#define VORLIX_INDEX_NAMES_REBUILD_H

#include <stddef.h>
#include <sys/stat.h>

// Starts the rebuild for the index at `index_path` when its lock can be
// had at once (none is started while a writer holds it: the writer makes
// the file) and the index is large enough for the names file to matter
// (a megabyte). The index itself is only read. True when one was started.
bool names_rebuild_detached(const char* index_path);

// The same once a rewrite of the index file `target` (its real path) has
// found the file too costly to make itself: the new process waits for the
// writer to let the lock go.
bool names_rebuild_after_write(const char* target);

// True when a rebuild for the index file `target` (its real path) of status
// `st` could put its names file in place: the names path is missing or a
// regular file of ours, the folder is writable, and no rebuild has failed
// for this state of the index.
bool names_rebuild_can_help(const char* target, const struct stat& st);

// The rebuild itself, in this process, the index's lock held: writes the
// names file of the index file `target` (its real path) unless the one
// there names the index as it stands.
bool names_rebuild_here(const char* target);

// Builds and stores the names file for a rewrite of the index file
// `target`, whose contents are now `data`: where the index has too many
// names for the rewrite to make the file itself (names_build_here_max), the
// old one is removed and the file is made in the background. With
// `from_map`, `data` is a read-only map of the index (names_build).
bool names_file_refresh(const char* target, const char* data, size_t len, bool from_map = false);

#endif
