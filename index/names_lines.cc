#include "index/names_lines.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "index/line_rules.h"

namespace {

// Lines closer than this are read in one piece; a piece is at most this
// plus one line long.
enum { READ_SPAN = 1 << 15, LINE_ROOM = INDEX_LINE_MAX + 2 };

bool read_at(int fd, char* to, size_t len, uint64_t at) {
  size_t got = 0;
  while (got < len) {
    ssize_t n = pread(fd, to + got, len - got, (off_t)(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += (size_t)n;
  }
  return true;
}

}  // namespace

bool names_read_lines(int fd, NamesFile* names, const std::vector<LineAt>& lines, Bytes* out) {
  uint64_t text_len = names->header().text_len;
  Bytes piece;
  for (size_t i = 0; i < lines.size();) {
    size_t j = i;
    while (j + 1 < lines.size() && lines[j + 1].first - lines[i].first < READ_SPAN) j++;
    uint64_t from = lines[i].first > 0 ? lines[i].first - 1 : 0;
    uint64_t to = std::min<uint64_t>(text_len, lines[j].first + LINE_ROOM);
    piece.resize(to - from);
    if (!read_at(fd, piece.data(), piece.size(), from)) return false;
    for (; i <= j; i++) {
      size_t at = lines[i].first - from;
      // Two names claiming one line, or an offset in the middle of one.
      if (i > 0 && lines[i].first == lines[i - 1].first) return false;
      if (lines[i].first > 0 && piece[at - 1] != '\n') return false;
      const char* lf = (const char*)memchr(&piece[at], '\n', piece.size() - at);
      if (!lf && to != text_len) return false;
      size_t len = lf ? (size_t)(lf - &piece[at]) : piece.size() - at;
      if (!names->line_is(lines[i].second, &piece[at], len)) return false;
      out->append(&piece[at], len);
      out->push_back('\n');
    }
  }
  return true;
}
