#include "index/line_merge.h"

#include <pthread.h>

#include <algorithm>
#include <vector>

#include "sys/mapped_file.h"
#include "sys/process.h"
#include "sys/seams.h"

// The old lines are looked at in parts, one thread each (one with two
// CPUs or fewer): comparing each line with the one before and asking
// whether it goes took longer than writing the file. What the parts find
// are the few places where the old bytes are not copied as they stand;
// then one thread writes the runs between them.
enum { PART_MIN = 4 << 20, PARTS_MAX = 8 };


namespace {

enum EventKind { EV_SKIP, EV_ADD, EV_LINE_END };

// A place where the old bytes are not copied as they stand.
struct Event {
  size_t at;       // offset in the old data
  size_t skip_to;  // EV_SKIP: the old bytes [at, skip_to) go
  size_t add;      // EV_ADD: add[add] comes in before `at`
  EventKind kind;
};

struct Part {
  const char* data;
  size_t len, begin, end;  // the part's lines start in [begin, end)
  LineSpan add;
  size_t add_begin, add_end;  // the added lines that come in within the part
  int (*drop)(const Line*, void*);
  void* drop_ctx;
  std::vector<Event> events;
  int unsorted, no_memory, cut_short;
};

size_t line_start_at_or_after(const char* data, size_t len, size_t at) {
  if (at == 0) return 0;
  if (at >= len) return len;
  const char* lf = (const char*)memchr(data + at - 1, '\n', len - at + 1);
  return lf ? (size_t)(lf - data) + 1 : len;
}

// The line that ends with the line feed at data[end - 1].
Line line_before(const char* data, size_t end) {
  size_t stop = end - 1;
  const char* lf = stop ? (const char*)memrchr(data, '\n', stop) : NULL;
  size_t start = lf ? (size_t)(lf - data) + 1 : 0;
  return Line{data + start, stop - start};
}

int push(Part* p, Event e) {
  p->events.push_back(e);
  return 1;
}

void scan_part(void* arg) {
  Part* p = (Part*)arg;
  const char* data = p->data;
  size_t pos = p->begin, j = p->add_begin;
  Line prev = {NULL, 0};
  int have_prev = p->begin > 0;
  if (have_prev) prev = line_before(data, p->begin);
  while (pos < p->end) {
    const char* lf = (const char*)memchr(data + pos, '\n', p->len - pos);
    size_t end = lf ? (size_t)(lf - data) : p->len;
    size_t next = lf ? end + 1 : p->len;
    Line line = {data + pos, end - pos};
    if (have_prev) {
      int c = line_order(prev.text, prev.len, line.text, line.len);
      if (c > 0) {
        p->unsorted = 1;
        return;
      }
      if (c == 0) {  // a duplicate goes
        if (!push(p, Event{pos, next, 0, EV_SKIP})) return;
        pos = next;
        continue;
      }
    }
    prev = line, have_prev = 1;
    for (; j < p->add_end && line_less(p->add[j], line); j++)
      if (!push(p, Event{pos, 0, j, EV_ADD})) return;
    int added = j < p->add_end && !line_less(line, p->add[j]);
    if (added) j++;
    if (!added && p->drop && p->drop(&line, p->drop_ctx)) {
      if (!push(p, Event{pos, next, 0, EV_SKIP})) return;
    } else if (!lf) {  // the last line, given the line end it lacks
      if (!push(p, Event{next, 0, 0, EV_LINE_END})) return;
    }
    pos = next;
  }
  for (; j < p->add_end; j++)
    if (!push(p, Event{p->end, 0, j, EV_ADD})) return;
}

void* run_part(void* arg) {
  Part* p = (Part*)arg;
  if (!run_map_guarded(scan_part, p)) p->cut_short = 1;
  return NULL;
}

struct Plan {
  const char* data;
  size_t len;
  LineSpan add;
  Part* parts;
  int count;
};

// Where each part's lines begin, and which added lines fall in each: those
// after the last line of the part before, as one pass would take them.
void plan_parts(void* arg) {
  Plan* pl = (Plan*)arg;
  int wanted = pl->count;
  pl->count = 0;
  size_t begin = 0;
  for (int k = 0; k < wanted && begin < pl->len; k++) {
    size_t end = k + 1 < wanted ? line_start_at_or_after(pl->data, pl->len, pl->len / wanted * (k + 1)) : pl->len;
    if (end <= begin) continue;
    Part* p = &pl->parts[pl->count++];
    p->begin = begin;
    p->end = end;
    p->add_begin = begin == 0 ? 0 : pl->parts[pl->count - 2].add_end;
    if (end < pl->len) {
      Line last = line_before(pl->data, end);
      p->add_end = line_span_bound(pl->add, 0, pl->add.size(), last, true);
      if (p->add_end < p->add_begin) p->add_end = p->add_begin;
    } else {
      p->add_end = pl->add.size();
    }
    begin = end;
  }
}

struct Writer {
  const char* data;
  LineSpan add;
  const Part* parts;
  int count;
  const LineOut* out;
  size_t len;
  int ok;
  MergeLayout* layout;
  size_t written;
};

void put(Writer* w, const char* data, size_t len) {
  if (w->ok && len) w->ok = w->out->write(w->out->ctx, data, len);
  w->written += len;
}

void write_line(Writer* w, const Line& l, size_t k) {
  MergeLayout* m = w->layout;
  if (m) m->added.push_back(MergeAdded{w->written, k});
  put(w, l.text, l.len);
  put(w, "\n", 1);
}

void copy_old(Writer* w, size_t* cursor, size_t to) {
  if (to <= *cursor) return;
  MergeLayout* m = w->layout;
  if (m) m->runs.push_back(MergeRun{*cursor, to, w->written});
  put(w, w->data + *cursor, to - *cursor);
  *cursor = to;
}

// The runs between the places the parts found, in order.
void write_all_parts(void* arg) {
  Writer* w = (Writer*)arg;
  size_t cursor = 0;
  for (int k = 0; k < w->count && w->ok; k++) {
    for (const Event& e : w->parts[k].events) {
      copy_old(w, &cursor, e.at);
      if (e.kind == EV_SKIP) cursor = e.skip_to;
      if (e.kind == EV_ADD) write_line(w, w->add[e.add], e.add);
      if (e.kind == EV_LINE_END) put(w, "\n", 1);
      if (!w->ok) return;
    }
  }
  copy_old(w, &cursor, w->len);
  // With no old lines there are no parts: the added lines are all there is.
  if (w->count == 0)
    for (size_t j = 0; j < w->add.size() && w->ok; j++) write_line(w, w->add[j], j);
  if (w->layout) w->layout->new_len = w->written;
}

int parts_for(size_t len) {
  int set = g_seams.merge_parts;
  if (set > 0) return set < PARTS_MAX ? set : PARTS_MAX;
  int cpus = usable_cpus();
  if (cpus <= 2 || len < 2 * (size_t)PART_MIN) return 1;
  size_t parts = len / PART_MIN;
  if (parts > (size_t)cpus) parts = (size_t)cpus;
  return parts > PARTS_MAX ? PARTS_MAX : (int)parts;
}

}  // namespace

struct TextEnd {
  const char* data;
  size_t len;
};

// A Ctrl-Z as the file's very last byte is no part of its text, as lookups
// read it.
static void trim_final_ctrl_z(void* ctx) {
  TextEnd* t = (TextEnd*)ctx;
  if (t->len > 0 && t->data[t->len - 1] == '\x1a') t->len--;
}

MergeResult merge_lines(const char* data, size_t len, LineSpan add, int (*drop)(const Line*, void*), void* drop_ctx,
                        const LineOut* out, MergeLayout* layout) {
  TextEnd end = {data, len};
  if (!run_map_guarded(trim_final_ctrl_z, &end)) return MERGE_CUT_SHORT;
  len = end.len;
  Part parts[PARTS_MAX];
  Plan plan = {data, len, add, parts, parts_for(len)};
  for (Part& p : parts) p = Part{data, len, 0, 0, add, 0, 0, drop, drop_ctx, {}, 0, 0, 0};
  if (!run_map_guarded(plan_parts, &plan)) return MERGE_CUT_SHORT;
  pthread_t thread[PARTS_MAX];
  int started[PARTS_MAX] = {0};
  // Part 0 is this thread's own; a thread that cannot start is run here.
  for (int k = 1; k < plan.count; k++) started[k] = pthread_create(&thread[k], NULL, run_part, &parts[k]) == 0;
  if (plan.count > 0) run_part(&parts[0]);
  for (int k = 1; k < plan.count; k++) {
    if (started[k]) pthread_join(thread[k], NULL);
    else run_part(&parts[k]);
  }
  MergeResult result = MERGE_DONE;
  for (int k = 0; k < plan.count; k++) {
    if (parts[k].cut_short) return MERGE_CUT_SHORT;
    if (parts[k].unsorted) result = MERGE_UNSORTED;
    if (parts[k].no_memory && result == MERGE_DONE) result = MERGE_NO_MEMORY;
  }
  if (result != MERGE_DONE) return result;
  Writer w = {data, add, parts, plan.count, out, len, 1, layout, 0};
  if (!run_map_guarded(write_all_parts, &w)) return MERGE_CUT_SHORT;
  return w.ok ? MERGE_DONE : MERGE_WRITE_FAILED;
}
