// Reading the index lines a names file points at: close ones in one piece,
// each checked to start a line and to bear the name it was filed under.
#ifndef VORLIX_INDEX_NAMES_LINES_H
#define VORLIX_INDEX_NAMES_LINES_H

#include <stdint.h>

#include <utility>
#include <vector>

#include "index/names_file.h"
#include "sys/bytes.h"

typedef std::pair<uint64_t, uint32_t> LineAt;  // offset, name

// Appends the lines at `lines` (sorted) of the index open on `fd` to `out`,
// each with its LF. False when a line cannot be read or one is not what
// the names file says: it lies about the index.
bool names_read_lines(int fd, NamesFile* names, const std::vector<LineAt>& lines, Bytes* out);

#endif
