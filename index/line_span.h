// Lines read by position, held either as a list of Line or, for a walk's
// million, as 8-byte references into chunks of text: a chunk's number, an
// offset in it and the length. Half a list of Line, where the list beside
// the text is what the scan's peak is made of.
#ifndef VORLIX_INDEX_LINE_SPAN_H
#define VORLIX_INDEX_LINE_SPAN_H

#include <stddef.h>
#include <stdint.h>

#include <iterator>

#include "index/lines.h"

typedef uint64_t LineRef;

// A length takes 11 bits (INDEX_LINE_MAX is below 2048), an offset 20 (a
// chunk holds less than a MiB), the chunk's number the rest.
enum { LINE_REF_LEN_BITS = 11, LINE_REF_OFF_BITS = 20 };

inline LineRef line_ref_make(size_t chunk, size_t off, size_t len) {
  return ((LineRef)chunk << (LINE_REF_LEN_BITS + LINE_REF_OFF_BITS)) | ((LineRef)off << LINE_REF_LEN_BITS) | len;
}
inline size_t line_ref_chunk(LineRef r) { return (size_t)(r >> (LINE_REF_LEN_BITS + LINE_REF_OFF_BITS)); }
// The same line in a table of chunks where this one's start at `base`.
inline LineRef line_ref_rebase(LineRef r, size_t base) {
  return r + ((LineRef)base << (LINE_REF_LEN_BITS + LINE_REF_OFF_BITS));
}
inline Line line_ref_line(LineRef r, const char* const* chunks) {
  size_t off = (size_t)(r >> LINE_REF_LEN_BITS) & (((size_t)1 << LINE_REF_OFF_BITS) - 1);
  return Line{chunks[line_ref_chunk(r)] + off, (size_t)(r & ((1u << LINE_REF_LEN_BITS) - 1))};
}

// A view: what it reads outlives it.
struct LineSpan {
  const Line* lines = nullptr;  // or, where NULL:
  const LineRef* refs = nullptr;
  const char* const* chunks = nullptr;  // the text the refs point into
  size_t count = 0;

  LineSpan() = default;
  LineSpan(const Line* l, size_t n) : lines(l), count(n) {}
  LineSpan(const LineRef* r, const char* const* c, size_t n) : refs(r), chunks(c), count(n) {}

  Line operator[](size_t i) const { return lines ? lines[i] : line_ref_line(refs[i], chunks); }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }

  class iterator;
  iterator begin() const;
  iterator end() const;
};

class LineSpan::iterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = Line;
  using difference_type = ptrdiff_t;
  using pointer = void;
  using reference = Line;
  iterator() = default;
  iterator(const LineSpan& s, size_t i) : s_(s), i_(i) {}
  Line operator*() const { return s_[i_]; }
  iterator& operator++() { return ++i_, *this; }
  iterator operator++(int) {
    iterator t = *this;
    ++i_;
    return t;
  }
  bool operator==(const iterator& o) const { return i_ == o.i_; }
  bool operator!=(const iterator& o) const { return i_ != o.i_; }

 private:
  LineSpan s_;
  size_t i_ = 0;
};

inline LineSpan::iterator LineSpan::begin() const { return iterator(*this, 0); }
inline LineSpan::iterator LineSpan::end() const { return iterator(*this, count); }

// The first position in [lo, hi) whose line is not before `key` (with
// `after`: whose line is after it), in a span in line order.
inline size_t line_span_bound(const LineSpan& s, size_t lo, size_t hi, const Line& key, bool after = false) {
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (after ? !line_less(key, s[mid]) : line_less(s[mid], key))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

inline bool line_span_has(const LineSpan& s, const Line& key) {
  size_t at = line_span_bound(s, 0, s.size(), key);
  return at < s.size() && !line_less(key, s[at]);
}

#endif
