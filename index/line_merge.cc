#include "index/line_merge.h"

namespace {

struct Merger {
  const char* data;
  size_t run_begin, run_end;  // the old bytes that stay and wait to be written
  const LineOut* out;
  int ok;
};

void flush_run(Merger* m) {
  if (m->ok && m->run_end > m->run_begin)
    m->ok = m->out->write(m->out->ctx, m->data + m->run_begin, m->run_end - m->run_begin);
  m->run_begin = m->run_end;
}

void write_line(Merger* m, const char* text, size_t len) {
  flush_run(m);
  if (m->ok && len) m->ok = m->out->write(m->out->ctx, text, len);
  if (m->ok) m->ok = m->out->write(m->out->ctx, "\n", 1);
}

// Starts a new run at `at`, the old run written first.
void skip_to(Merger* m, size_t at) {
  flush_run(m);
  m->run_begin = m->run_end = at;
}

}  // namespace

MergeResult merge_lines(const char* data, size_t len, const Line* add, size_t add_count,
                        int (*drop)(const Line*, void*), void* drop_ctx, const LineOut* out) {
  Merger m = {data, 0, 0, out, 1};
  size_t j = 0, pos = 0;
  Line prev = {NULL, 0};
  int have_prev = 0;
  while (pos < len && m.ok) {
    const char* lf = (const char*)memchr(data + pos, '\n', len - pos);
    size_t end = lf ? (size_t)(lf - data) : len;
    size_t next = lf ? end + 1 : len;
    Line line = {data + pos, end - pos};
    if (have_prev) {
      int c = line_order(prev.text, prev.len, line.text, line.len);
      if (c > 0) return MERGE_UNSORTED;
      if (c == 0) {  // a duplicate goes
        skip_to(&m, next);
        pos = next;
        continue;
      }
    }
    prev = line, have_prev = 1;
    while (j < add_count && line_less(add[j], line)) write_line(&m, add[j].text, add[j].len), j++;
    int added = j < add_count && !line_less(line, add[j]);
    if (added) j++;
    if (!added && drop && drop(&line, drop_ctx)) {
      skip_to(&m, next);
    } else {
      m.run_end = next;
      if (!lf) {  // the last line, given the line end it lacks
        flush_run(&m);
        if (m.ok) m.ok = out->write(out->ctx, "\n", 1);
      }
    }
    pos = next;
  }
  flush_run(&m);
  while (j < add_count && m.ok) write_line(&m, add[j].text, add[j].len), j++;
  return m.ok ? MERGE_DONE : MERGE_WRITE_FAILED;
}
