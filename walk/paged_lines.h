// A list of line references in pages mapped for it alone: nothing is written to it
// before its lines are, and a reader gives the pages behind it back as it
// goes, so that merging lists into a new one holds little more than one.
#ifndef VORLIX_WALK_PAGED_LINES_H
#define VORLIX_WALK_PAGED_LINES_H

#include <stddef.h>

#include "index/line_span.h"

class PagedLines {
 public:
  PagedLines() = default;
  // Room for `count` lines, all counted; pages are taken as they are written.
  explicit PagedLines(size_t count);
  PagedLines(PagedLines&& other) noexcept;
  PagedLines& operator=(PagedLines&& other) noexcept;
  PagedLines(const PagedLines&) = delete;
  PagedLines& operator=(const PagedLines&) = delete;
  ~PagedLines();

  LineRef* data() { return lines_; }
  const LineRef* data() const { return lines_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const LineRef* begin() const { return lines_; }
  const LineRef* end() const { return lines_ + size_; }
  LineRef& operator[](size_t i) { return lines_[i]; }
  const LineRef& operator[](size_t i) const { return lines_[i]; }

  // Only the first `count` lines are kept (count <= size()).
  void truncate(size_t count) { size_ = count; }

  // Gives back the pages wholly inside [from, to) of some PagedLines,
  // which are never read again (they would read as zero), and returns
  // where that stopped: from there on the next release of the same reader
  // starts.
  static const LineRef* release(const LineRef* from, const LineRef* to);

 private:
  LineRef* lines_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;  // bytes
};

#endif
