#include "tool/index_rewrite.h"

#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "index/line_merge.h"
#include "index/line_rules.h"
#include "index/names_rebuild.h"
#include "index/names_update.h"
#include "index/visits.h"
#include "sys/bytes.h"
#include "sys/dirs.h"
#include "sys/file_edit.h"
#include "sys/file_io.h"
#include "sys/mapped_file.h"
#include "sys/open_file.h"
#include "sys/out_of_memory.h"
#include "tool/say.h"
#include "tool/use_counts.h"

// Once the new index is in place the command has done its work: running
// out of memory while its names file is made then drops that file (a
// lookup reads the index instead until a rewrite makes it again) and ends
// the command with status 0.
class AfterIndexWritten {
 public:
  explicit AfterIndexWritten(const FileEdit& e)
      : names_(e.name + ".names"),
        soft_{e.dir.get(), names_.c_str(),
              "vorlix: out of memory after the index was written; its names file will be made again\n"} {
    out_of_memory_soft_begin(&soft_);
  }
  ~AfterIndexWritten() { out_of_memory_soft_end(); }
  AfterIndexWritten(const AfterIndexWritten&) = delete;
  AfterIndexWritten& operator=(const AfterIndexWritten&) = delete;

 private:
  std::string names_;
  OutOfMemorySoft soft_;
};

static int merged_contents(FileEdit* e, VisitsTaken* t, int (*change)(LineList*, void*), void* ctx,
                           std::string* out) {
  LineList lines;
  // A Ctrl-Z as the file's very last byte is no part of its text.
  size_t text_len = e->len > 0 && e->data[e->len - 1] == '\x1a' ? e->len - 1 : e->len;
  int ok = line_list_split(&lines, e->data, text_len) && line_list_split(&lines, t->lines.data(), t->lines.size());
  if (ok && change) ok = change(&lines, ctx);
  if (ok) {
    line_list_sort_unique(&lines);
    *out = line_list_join(&lines);
  }
  return ok;
}

// The visits recorded so far, to fold into the rewrite. A visits file that
// cannot be taken is left as it is, and the index is still written: a
// rescan is how the user repairs things.
static void take_visits(Context* cx, VisitsTaken* t) {
  SysError why = {0, NULL};
  if (!cx->visits_refused && !visits_take(cx->visits.c_str(), t, &why)) {
    say_failure(&why, cx->visits.c_str(), "; it is left as it is, and the index is written without it");
    cx->visits_refused = 1;
  }
}

int rewrite_index_until(Context* cx, int (*change)(LineList*, void*), void* ctx,
                        volatile sig_atomic_t* stop) {
  FileEdit e;
  SysError err = {0, NULL};
  // With `stop`, the wait for the lock ends once *stop is set (a scan's
  // Ctrl+C), so that a command told to stop never writes after all.
  if (!file_edit_begin(&e, cx->index.c_str(), 0600, LockWait{0, stop}, NULL, &err)) {
    if (!(stop && *stop)) say_failure(&err, cx->index.c_str(), "; it is unchanged");
    return 0;
  }
  VisitsTaken t;
  take_visits(cx, &t);
  std::string data;
  int ok = merged_contents(&e, &t, change, ctx, &data);
  if (!ok) say("out of memory; the index is unchanged");
  // A change that leaves every line as it was writes nothing, so that the
  // index keeps its file and state and the names file stays good for it.
  int same = ok && data.size() == e.len && (data.empty() || memcmp(data.data(), e.data, data.size()) == 0);
  // Told to stop while the lock was waited for or the lines merged: nothing is written.
  if (ok && stop && *stop) {
    ok = 0;
  } else if (ok && !same && !(ok = file_edit_commit(&e, data.data(), data.size(), &err))) {
    say_failure(&err, e.target.c_str(), "; it is unchanged");
  }
  if (ok && !same) {
    AfterIndexWritten written(e);
    names_file_refresh(e.target.c_str(), data.data(), data.size());
  }
  // The store counts the visits once the index holds them, and records
  // which asides it counted: a fold killed before they go leaves them to
  // the next, which folds their lines into the index again (no line twice)
  // but not into the store.
  if (ok) uses_fold(cx, &t);
  if (ok)
    visits_fold_done(&t);
  else
    visits_fold_undo(&t);
  return ok;
}

int rewrite_index(Context* cx, int (*change)(LineList*, void*), void* ctx) {
  return rewrite_index_until(cx, change, ctx, NULL);
}

// The lines that come in beside the old index's: the visits the change
// does not drop and the change's own, sorted and without duplicates, in
// `few`, and the change's lines given in order merged with them. *in is
// `few`, or the change's lines as they stand where nothing else comes in:
// a scan's million lines are not copied for none.
static int incoming_lines(const VisitsTaken* t, const IndexChange* ch, LineList* few, LineSpan* in) {
  if (!line_list_split(few, t->lines.data(), t->lines.size())) return 0;
  if (ch->drop) line_list_filter(few, ch->drop, ch->drop_ctx);
  if (!line_list_split(few, ch->add, ch->add_len)) return 0;
  line_list_sort_unique(few);
  if (!ch->add_lines.empty() && few->empty()) {
    *in = ch->add_lines;
    return 1;
  }
  *in = LineSpan(few->data(), few->size());
  if (ch->add_lines.empty()) return 1;
  // The few others merged with the many sorted already, from the back, in
  // the one list: no second list as long as the many.
  size_t others = few->size(), many = ch->add_lines.size();
  few->resize(others + many);
  Line* all = few->data();
  size_t i = others, j = many, to = others + many;
  while (j > 0) {
    if (i > 0 && line_less(ch->add_lines[j - 1], all[i - 1]))
      all[--to] = all[--i];
    else
      all[--to] = ch->add_lines[--j];
  }
  few->erase(std::unique(few->begin(), few->end(),
                         [](const Line& a, const Line& b) { return line_order(a.text, a.len, b.text, b.len) == 0; }),
             few->end());
  *in = LineSpan(few->data(), few->size());
  return 1;
}

struct Streamed {
  const FileEdit* e;
  const IndexChange* change;
  LineSpan in;  // the lines that come in (incoming_lines)
  MergeResult result;
  int cut_short;  // the index lost pages while it was read
  MergeLayout layout;
  int names_from_file;  // the names file is made from the file written, not from the layout
  NamesUpdateJob names;
  pthread_t names_thread;
  int names_started;  // 1: names_thread runs; 2: the job was done here
};

static void* prepare_names(void* ctx) {
  Streamed* s = (Streamed*)ctx;
  const FileEdit* e = s->e;
  names_update_prepare(&s->names, e->target.c_str(), e->existed ? &e->st : NULL, e->data, &s->layout, s->in);
  return NULL;
}

// The names file of the new index is made from the old one or the merge's
// layout while the new index is synced (a wait on the disk), on a thread of
// its own; here when no thread can start.
static void start_names(Streamed* s) {
  if (s->result != MERGE_DONE || s->names_from_file) return;
  if (pthread_create(&s->names_thread, NULL, prepare_names, s) == 0) {
    s->names_started = 1;
  } else {
    prepare_names(s);
    s->names_started = 2;
  }
}

// The job's outcome once it is done; NAMES_NO_START when none was begun.
static NamesUpdate names_done(Streamed* s, int write) {
  if (s->names_started == 1) pthread_join(s->names_thread, NULL);
  if (!s->names_started) return NAMES_NO_START;
  s->names_started = 0;
  if (write) return names_update_finish(&s->names, s->e->target.c_str());
  s->names = NamesUpdateJob();
  return NAMES_NO_START;
}

static int to_sink(void* sink, const char* data, size_t len) {
  return file_sink_write((FileSink*)sink, data, len);
}

static int write_streamed(FileSink* sink, void* ctx) {
  Streamed* s = (Streamed*)ctx;
  LineOut out = {to_sink, sink};
  s->result = merge_lines(s->e->data, s->e->len, s->in, s->change->drop,
                          s->change->drop_ctx, &out, s->names_from_file ? NULL : &s->layout);
  s->cut_short = s->result == MERGE_CUT_SHORT;
  start_names(s);
  return s->result == MERGE_DONE;
}

struct Copy {
  const FileEdit* e;
  char* to;
};

static void copy_mapped(void* ctx) {
  Copy* c = (Copy*)ctx;
  if (c->e->len) memcpy(c->to, c->e->data, c->e->len);
}

// The old way, for an index out of order: every line read and sorted.
// Returns 1, 0 when memory runs out, -1 when the index was cut short, 2
// when the write failed (*err says why).
static int write_sorted_whole(FileEdit* e, const VisitsTaken* t, const IndexChange* ch, SysError* err) {
  // Bytes fills nothing: the copy writes every byte of it.
  Bytes copy_buf;
  copy_buf.resize(e->len + 1);
  char* copy = copy_buf.data();
  Copy c = {e, copy};
  if (!run_map_guarded(copy_mapped, &c)) return -1;
  LineList lines;
  std::string data;
  size_t text_len = e->len > 0 && copy[e->len - 1] == '\x1a' ? e->len - 1 : e->len;
  int ok = line_list_split(&lines, copy, text_len) && line_list_split(&lines, t->lines.data(), t->lines.size());
  if (ok && ch->drop) line_list_filter(&lines, ch->drop, ch->drop_ctx);
  if (ok) ok = line_list_split(&lines, ch->add, ch->add_len);
  if (ok) lines.insert(lines.end(), ch->add_lines.begin(), ch->add_lines.end());
  if (ok) {
    line_list_sort_unique(&lines);
    data = line_list_join(&lines);
  }
  int r = ok ? (file_edit_commit(e, data.data(), data.size(), err) ? 1 : 2) : 0;
  if (r == 1) {
    AfterIndexWritten written(*e);
    names_file_refresh(e->target.c_str(), data.data(), data.size());
  }
  return r;
}

struct NamesJob {
  const char* target;
  MappedFile map;
};

static void write_names(void* ctx) {
  NamesJob* j = (NamesJob*)ctx;
  names_file_refresh(j->target, j->map.data, j->map.len, true);
}

// The names file for the index just streamed into place, made from the
// file itself where the stream could not make it (its layout ran short of
// memory, or the old index lost pages meanwhile): a streamed write keeps no
// copy of what it wrote. (Where this fails, the old names file names the
// index before the rename, so no lookup trusts it.)
static void names_from_file(const char* target) {
  struct stat st;
  UniqueFd fd = open_file(target, FILE_READ_HERE, &st, NULL);
  if (!fd.valid()) return;
  NamesJob j = {target, MappedFile()};
  if (map_file(fd.get(), (size_t)st.st_size, &j.map, NULL)) run_map_guarded(write_names, &j);
}

// What a change does once the lock is held and before anything is read
// (a prune looks again at what it would take out); returning 0 gives up
// without writing. NULL: nothing.
struct UnderLock {
  int (*go_on)(void* ctx);
  void* ctx;
};

static int change_index_with(Context* cx, const IndexChange* ch, LockWait wait, UnderLock under) {
  FileEdit e;
  SysError err = {0, NULL};
  if (!file_edit_begin_mapped(&e, cx->index.c_str(), 0600, wait, NULL, &err)) {
    int busy = wait.at_once && err.code == EWOULDBLOCK;
    if (!(wait.stop && *wait.stop) && !busy) say_failure(&err, cx->index.c_str(), "; it is unchanged");
    return 0;
  }
  if (under.go_on && !under.go_on(under.ctx)) return 0;
  VisitsTaken t;
  take_visits(cx, &t);
  LineList few;
  LineSpan in;
  int ok = incoming_lines(&t, ch, &few, &in);
  // The lines, their layout and the names file's tables all held at once
  // would be the peak of a scan that brings in most of the index: its lines
  // go first, and the names file is made from what was written.
  int from_file = ch->release_add && ch->add_bytes >= e.len / 2;
  Streamed s = {&e, ch, in, MERGE_WRITE_FAILED, 0, {}, from_file, {}, {}, 0};
  if (!ok) {
    say("out of memory; the index is unchanged");
  } else if (!(ok = file_edit_commit_with(&e, write_streamed, &s, &err)) && !err.code && !s.cut_short &&
             s.result == MERGE_UNSORTED) {
    int r = write_sorted_whole(&e, &t, ch, &err);
    ok = r == 1;
    if (r == 0) say("out of memory; the index is unchanged");
    if (r == -1) s.cut_short = 1;
    if (r == 2) say_failure(&err, e.target.c_str(), "; it is unchanged");
  } else if (!ok && err.code && !s.cut_short) {
    say_failure(&err, e.target.c_str(), "; it is unchanged");
  } else if (!ok && s.result == MERGE_NO_MEMORY) {
    say("out of memory; the index is unchanged");
  }
  if (s.cut_short) say("%s was cut short by another program while it was read; it is unchanged", e.target.c_str());
  // A streamed merge knows where every line went: the names file is carried
  // over from the old one or built from the pieces it wrote.
  int streamed = ok && s.result == MERGE_DONE;
  if (from_file) {
    LineList().swap(few);
    ch->release_add(ch->release_ctx);
    // What the walking threads' heaps freed stays theirs until trimmed: a
    // third of the names file's peak.
    malloc_trim(0);
  }
  if (streamed) {
    AfterIndexWritten written(e);
    if (names_done(&s, 1) == NAMES_NO_START) names_from_file(e.target.c_str());
  } else {
    names_done(&s, 0);
  }
  // The store counts the visits once the index holds them, and records
  // which asides it counted: a fold killed before they go leaves them to
  // the next, which folds their lines into the index again (no line twice)
  // but not into the store.
  if (ok) uses_fold(cx, &t);
  if (ok)
    visits_fold_done(&t);
  else
    visits_fold_undo(&t);
  return ok;
}

int change_index(Context* cx, const IndexChange* ch, volatile sig_atomic_t* stop) {
  return change_index_with(cx, ch, LockWait{0, stop}, UnderLock{NULL, NULL});
}

int change_index_at_once(Context* cx, const IndexChange* ch) {
  return change_index_with(cx, ch, kLockAtOnce, UnderLock{NULL, NULL});
}

// A line written with CR LF is the same entry as one without.
static int is_gone(const Line* line, void* ctx) {
  const LineList* gone = (const LineList*)ctx;
  Line key = {line->text, line_without_cr(line->text, line->len)};
  return std::binary_search(gone->begin(), gone->end(), key, line_less);
}

// Under the lock, each line to prune is looked at again: a directory made
// again since the lookup decided (rd X; md X meanwhile, or while the list
// was open) stays. 0 when none is left to prune.
static int still_gone(void* ctx) {
  LineList* gone = (LineList*)ctx;
  char path[INDEX_LINE_MAX + 1];
  gone->erase(std::remove_if(gone->begin(), gone->end(),
                             [&](const Line& l) {
                               index_path_for_line(path, l.text, line_without_cr(l.text, l.len));
                               return !dir_proven_gone(path);
                             }),
              gone->end());
  return !gone->empty();
}

int prune_index(Context* cx, const Line* gone, size_t count, LineList* pruned) {
  LineList& sorted = *pruned;
  sorted.assign(gone, gone + count);
  std::sort(sorted.begin(), sorted.end(), line_less);
  IndexChange change = {is_gone, &sorted, NULL, 0};
  // A lookup answers at once: where another holds the lock, the prune
  // waits for a later lookup.
  if (change_index_with(cx, &change, kLockAtOnce, UnderLock{still_gone, &sorted})) return 1;
  sorted.clear();
  return 0;
}
