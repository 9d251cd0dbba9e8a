#include "index/lines.h"

#include <algorithm>
#include <iterator>


size_t line_without_cr(const char* text, size_t len) {
  return len > 0 && text[len - 1] == '\r' ? len - 1 : len;
}

int line_list_push(LineList* list, const char* text, size_t len) {
  list->push_back(Line{text, len});
  return 1;
}

// How many lines line_list_split finds in data[0..len).
static size_t line_count(const char* data, size_t len) {
  size_t n = 0;
  const char* end = data + len;
  for (const char* p = data; p < end; n++) {
    const char* lf = (const char*)memchr(p, '\n', (size_t)(end - p));
    p = lf ? lf + 1 : end;
  }
  return n;
}

// About as many lines as the data holds, judged by its first 64 KB and a
// tenth more: counting them all would read a large index twice.
static size_t line_guess(const char* data, size_t len) {
  enum { SAMPLE = 1 << 16 };
  if (len <= SAMPLE) return line_count(data, len);
  size_t n = line_count(data, SAMPLE);
  return (size_t)((double)n * ((double)len / SAMPLE) * 1.1);
}

int line_list_split(LineList* list, const char* data, size_t len) {
  // The room taken once: a whole index grown by doubling would hold its old
  // copy beside a new one twice the size. A guess too large for memory just
  // leaves the growth to the pushes.
  size_t guess = line_guess(data, len);
  list->reserve(list->size() + guess);
  const char* p = data;
  const char* end = data + len;
  while (p < end) {
    const char* lf = (const char*)memchr(p, '\n', (size_t)(end - p));
    const char* stop = lf ? lf : end;
    if (!line_list_push(list, p, (size_t)(stop - p))) return 0;
    p = lf ? lf + 1 : end;
  }
  return 1;
}

static bool same_line(const Line& x, const Line& y) {
  return x.len == y.len && (x.len == 0 || memcmp(x.text, y.text, x.len) == 0);
}

void line_list_sort_unique(LineList* list) {
  // An index is kept sorted, and a scan adds the walk's lines sorted after
  // the visits: a long sorted run, a few lines, another run. Only the few
  // need sorting, then linear merges (each takes its buffer without
  // aborting, and merges more slowly without one).
  auto run = std::is_sorted_until(list->begin(), list->end(), line_less);
  if (run != list->end()) {
    // The run at the back, found from the back in the turned order.
    auto tail = std::is_sorted_until(list->rbegin(), std::make_reverse_iterator(run),
                                     [](const Line& a, const Line& b) { return line_less(b, a); })
                    .base();
    std::sort(run, tail, line_less);
    std::inplace_merge(list->begin(), run, tail, line_less);
    std::inplace_merge(list->begin(), tail, list->end(), line_less);
  }
  list->erase(std::unique(list->begin(), list->end(), same_line), list->end());
}

void line_list_filter(LineList* list, int (*drop)(const Line* line, void* ctx), void* ctx) {
  auto kept = std::remove_if(list->begin(), list->end(), [&](const Line& l) { return drop(&l, ctx) != 0; });
  list->erase(kept, list->end());
}

std::string line_list_join(const LineList* list) {
  size_t total = 0;
  for (const Line& l : *list) total += l.len + 1;
  std::string out;
  out.reserve(total);
  for (const Line& l : *list) {
    out.append(l.text, l.len);
    out += '\n';
  }
  return out;
}

int line_at_or_below(const char* line, size_t len, const char* dir, size_t dir_len) {
  // An empty dir names nothing; it must not stand for the root.
  if (dir_len == 0) return 0;
  // "\a\" is "\a"; "\" strips to nothing, which every absolute line starts with.
  while (dir_len > 0 && dir[dir_len - 1] == '\\') dir_len--;
  if (dir_len == 0) return len > 0 && line[0] == '\\';
  if (len < dir_len || memcmp(line, dir, dir_len) != 0) return 0;
  return len == dir_len || line[dir_len] == '\\';
}
