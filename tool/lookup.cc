#include "tool/lookup.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "index/line_rules.h"
#include "index/name_pattern.h"
#include "index/names_rebuild.h"
#include "index/sidecar_narrow.h"
#include "index/use_order.h"
#include "index/visits.h"
#include "sys/dirs.h"
#include "sys/file_io.h"
#include "sys/path.h"
#include "sys/process.h"
#include "tool/destination.h"
#include "tool/engine.h"
#include "tool/existing_dirs.h"
#include "tool/index_rewrite.h"
#include "tool/lookup_words.h"
#include "tool/new_folders.h"
#include "tool/say.h"
#include "tool/use_counts.h"

std::string lookup_engine_name(const char* name) {
  size_t len = strlen(name);
  while (len > 1 && name[len - 1] == '/') len--;
  std::string out(name, len);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

// The visits recorded since the last fold, read whole (the hook's lines
// carry a time, which the index lines they name do not) and narrowed.
static int narrow_visits(Candidates* c, const char* path, const EntryPattern* pattern, int* existed,
                         Bytes* raw, SysError* err) {
  *existed = 0;
  SysError why = {0, NULL};
  if (!read_file(path, raw, &why)) {
    *raw = Bytes();
    return why.code == ENOENT || why.code == ENOTDIR || sys_fail_why(err, why.code, why.step, why.why);
  }
  *existed = 1;
  Bytes lines;
  if (!visits_index_lines(raw->data(), raw->size(), &lines, err)) return 0;
  return narrow_buffer(c, lines.data(), lines.size(), pattern) || sys_fail(err, ENOMEM, "cannot read");
}

int lookup_gather(Context* cx, const char* engine_name, int exact, const PathWords* words,
                  size_t limit, Candidates* c, int* found) {
  Bytes visits;
  return lookup_gather_visits(cx, engine_name, exact, words, limit, c, found, &visits);
}

int lookup_gather_visits(Context* cx, const char* engine_name, int exact, const PathWords* words,
                         size_t limit, Candidates* c, int* found, Bytes* visits, const OfferWant* offers) {
  *found = 0;
  *visits = Bytes();
  NamePattern pattern(engine_name, exact);
  if (!pattern.made()) {
    say("out of memory");
    return 0;
  }
  c->limit = limit;
  c->words = words;
  c->names_unusable = 0;
  const char* files[] = {cx->index.c_str(), cx->visits.c_str()};
  int ok = 1;
  for (const char* f : files) {
    int existed = 0;
    SysError err = {0, NULL};
    int is_visits = f == cx->visits.c_str();
    if (is_visits && cx->visits_refused) continue;
    NamesAnswer names = is_visits ? NAMES_PASSED
                        : offers  ? sidecar_offer_lines(c, f, pattern.get(), *offers, &existed)
                                  : sidecar_narrow(c, f, pattern.get(), &existed);
    if (names == NAMES_UNUSABLE) c->names_unusable = 1;
    int by_names = names == NAMES_ANSWERED;
    int read = is_visits ? narrow_visits(c, f, pattern.get(), &existed, visits, &err)
                         : by_names || narrow_file(c, f, pattern.get(), &existed, &err);
    if (!read) {
      // A visits file someone put in our way costs the recent visits, not the answer.
      if (is_visits) {
        say_failure(&err, f, "; the lookup goes on without the visits recorded there");
        cx->visits_refused = 1;
        continue;
      }
      say_failure(&err, f, "");
      ok = 0;
      break;
    }
    *found |= existed;
  }
  if (ok) candidates_rank(c);
  return ok;
}

// A name that is a path the shell could go to as it stands: it holds a
// slash, or it is ".", ".." or "-" (the previous directory).
static int is_path_form(const char* name) {
  return strchr(name, '/') || strcmp(name, ".") == 0 || strcmp(name, "..") == 0 ||
         strcmp(name, "-") == 0;
}

// The absolute form of a path the user typed, relative to the shell's
// logical directory, so that cd treats .. and symlinks as it always does;
// false (errno set) when the directory cannot be told.
static bool absolute_form(const char* path, std::string* out) {
  if (path[0] == '/') {
    *out = path;
    return true;
  }
  const char* pwd = getenv("PWD");
  char cwd[SYS_PATH_MAX];
  struct stat a, b;
  if (!pwd || pwd[0] != '/' || stat(pwd, &a) != 0 || stat(".", &b) != 0 || a.st_ino != b.st_ino ||
      a.st_dev != b.st_dev) {
    if (!getcwd(cwd, sizeof cwd)) return false;
    pwd = cwd;
  }
  *out = std::string(pwd) + "/" + path;
  return true;
}

// Goes to a path-form name that names a directory; -1 when it names none.
static int go_direct(Context* cx, const char* name) {
  const char* target = name;
  if (strcmp(name, "-") == 0) {
    target = getenv("OLDPWD");
    if (!target || !*target) {
      say("there is no previous directory to go back to");
      return STATUS_NOTHING;
    }
  }
  if (!is_directory(target)) {
    // Looked up by name, "-" would offer every directory holding a dash.
    if (target != name) {
      say("the previous directory %s no longer exists", target);
      return STATUS_NOTHING;
    }
    return -1;
  }
  std::string abs;
  if (!absolute_form(target, &abs)) {
    say("cannot tell where %s is: %s", target, strerror(errno));
    return STATUS_NOTHING;
  }
  int status = destination_emit(cx, abs.c_str(), abs.size());
  // As cd - does; without the glue the path is on standard output already.
  if (status == STATUS_CHANGED && cx->from_glue && target != name) printf("%s\n", abs.c_str());
  return status;
}

static void say_no_index(const Context* cx) {
  say("there is no index at %s yet; run 'vorlix /scan' to make one", cx->index.c_str());
}

// What a lookup asks for once its name and words are taken apart.
struct Query {
  Query(const char* const* given, size_t count, const char* name, int exact)
      : split(given, count, name), words(split.words.data(), split.words.size()),
        engine_name(lookup_engine_name(split.name)), exact(exact) {}

  LookupWords split;
  PathWords words;
  std::string engine_name;
  int exact;
};

// 1 when the equal names alone, under the same words, are few enough.
static int equal_names_fit(Context* cx, const Query* q) {
  Candidates c;
  int found = 0;
  return lookup_gather(cx, q->engine_name.c_str(), 1, &q->words, LOOKUP_LIMIT, &c, &found) && !c.over &&
         !c.items.empty();
}

static void say_too_many(Context* cx, const Query* q) {
  if (q->engine_name == "*") {
    say("the list holds at most %d directories, and the index has more; give a name",
        LOOKUP_LIMIT);
    return;
  }
  int fit = !q->exact && equal_names_fit(cx, q);
  say("more than %d directories could be meant; add a word of the path before it: vorlix WORD NAME%s",
      LOOKUP_LIMIT, fit ? "; or only equal names: vorlix NAME /e" : "");
}

// Whether a candidate can be gone to, given the threads' answer; one
// proven gone joins `gone`. A missing one not proven gone (on media that
// is away) is neither offered nor pruned. Only the few that are not
// directories are looked at again here.
static int can_be_offered(const Line& l, int is_dir, LineList* gone) {
  if (is_dir) return 1;
  char path[INDEX_LINE_MAX + 1];
  index_path_for_line(path, l.text, l.len);
  struct stat st;
  int r = stat(path, &st);
  // A directory we may not look into stays on offer, as cd may know better.
  if ((r == 0 && S_ISDIR(st.st_mode)) || (r != 0 && errno != ENOENT && errno != ENOTDIR)) return 1;
  if (dir_proven_gone(path)) gone->push_back(l);
  return 0;
}

static void keep_at(Candidates* c, size_t i, size_t kept) {
  c->items[kept] = c->items[i];
  c->scores[kept] = c->scores[i];
}

// Keeps the candidates that can be gone to and puts those proven gone into
// `gone`; returns how many remain. Existence is checked by several threads
// at once (a stat per candidate, one after another, was most of what a
// list of 10,000 cost before it opened).
static size_t keep_existing(Candidates* c, LineList* gone) {
  std::vector<unsigned char> is_dir;
  existing_dirs(c->items.data(), c->items.size(), &is_dir);
  size_t kept = 0;
  for (size_t i = 0; i < c->items.size(); i++)
    if (can_be_offered(c->items[i], is_dir[i], gone)) keep_at(c, i, kept++);
  c->items.resize(kept);
  c->scores.resize(kept);
  return kept;
}

// The same for candidates already in the order they are offered in, when
// the list is likely to open: the engine starts while other threads check
// them, and gets each part of the kept ones as soon as it is checked.
static size_t keep_existing_to_engine(Context* cx, Candidates* c, LineList* gone, EngineSession* session,
                                      const char* engine, const char* engine_name, int exact) {
  // The engine first: its start waits for a CPU, which the checks would hold.
  engine_start(session, cx, engine, engine_name, exact);
  DirChecks checks(c->items.data(), c->items.size());
  size_t kept = 0;
  for (size_t k = 0; k < checks.parts(); k++) {
    const DirChecks::Part& part = checks.wait_part(k);
    size_t from = kept;
    for (size_t i = part.begin; i < part.end; i++)
      if (can_be_offered(c->items[i], checks.is_dir()[i], gone)) keep_at(c, i, kept++);
    engine_send(session, c->items.data() + from, kept - from);
  }
  c->items.resize(kept);
  c->scores.resize(kept);
  return kept;
}

// Once the visits since the last fold pass this many bytes (some 4,000
// visits), a lookup folds them into the index and the use store itself: a
// user who never scans would otherwise have every lookup read a log that
// only grows, and uses that never age. A lookup never waits: where another
// holds the lock, a later command folds them.
enum { FOLD_VISITS_ABOVE = 256 * 1024 };

static void fold_long_visits(Context* cx, size_t visits_len) {
  if (visits_len <= FOLD_VISITS_ABOVE) return;
  IndexChange none = {NULL, NULL, NULL, 0};
  change_index_at_once(cx, &none);
}

// Takes the lines proven gone out of the index, and says so; returns those
// it took out.
static LineList prune_gone(Context* cx, const LineList& gone) {
  LineList pruned;
  if (gone.empty() || !prune_index(cx, gone.data(), gone.size(), &pruned)) return pruned;
  size_t count = pruned.size();
  uses_forget(cx, pruned.data(), count);
  char path[INDEX_LINE_MAX + 1];
  index_path_for_line(path, pruned[0].text, pruned[0].len);
  if (count == 1)
    say("%s no longer exists; it is taken out of the index", path);
  else
    say("%zu directories no longer exist; they are taken out of the index", count);
  return pruned;
}

// A new folder below the current directory, once gone to, is indexed;
// where another holds the lock, the shell's hook records the visit and a
// later fold adds it.
static void index_if_new(Context* cx, const Line* l, const std::unordered_set<std::string>& fresh) {
  if (!fresh.count(std::string(l->text, l->len))) return;
  std::string add(l->text, l->len);
  add += '\n';
  IndexChange change = {NULL, NULL, add.data(), add.size()};
  change_index_at_once(cx, &change);
}

static int go_to_line(Context* cx, const Line* l) {
  char path[INDEX_LINE_MAX + 1];
  index_path_for_line(path, l->text, l->len);
  return destination_emit(cx, path, l->len);
}

// Whether the line picked in the list still names a directory (it may have
// gone while the list was open); one proven gone joins those to prune.
static int picked_still_there(const Line& l, LineList* gone) {
  char path[INDEX_LINE_MAX + 1];
  index_path_for_line(path, l.text, l.len);
  struct stat st;
  if (stat(path, &st) == 0 ? S_ISDIR(st.st_mode) : errno != ENOENT && errno != ENOTDIR) return 1;
  if (dir_proven_gone(path)) gone->push_back(l);
  return 0;
}

// What follows the engine's answer: the pick is gone to if it is still
// there, and what was proven gone is pruned.
static int after_choice(Context* cx, Candidates* c, EngineRun run, LineList* gone,
                        const std::unordered_set<std::string>& fresh) {
  if (run.outcome == ENGINE_INTERRUPTED) end_by_signal(run.signal);
  if (run.outcome == ENGINE_FAILED) return STATUS_NOTHING;
  if (run.outcome != ENGINE_PICKED) {
    prune_gone(cx, *gone);
    return STATUS_NOTHING;
  }
  const Line& l = c->items[run.picked];
  int there = picked_still_there(l, gone);
  LineList pruned = prune_gone(cx, *gone);
  if (there) {
    index_if_new(cx, &l, fresh);
    return go_to_line(cx, &l);
  }
  // Unless the prune has said so (the lock was busy, or it is not proven
  // gone), this says why the shell stays.
  auto is_picked = [&](const Line& p) { return p.text == l.text; };
  if (std::find_if(pruned.begin(), pruned.end(), is_picked) == pruned.end()) {
    char path[INDEX_LINE_MAX + 1];
    index_path_for_line(path, l.text, l.len);
    say("%s no longer exists; the shell stays where it is", path);
  }
  return STATUS_NOTHING;
}

// Lets the engine choose among two or more candidates.
static int choose(Context* cx, Candidates* c, const char* engine_name, int exact, LineList* gone,
                  const std::unordered_set<std::string>& fresh) {
  char engine[SYS_PATH_MAX];
  if (!engine_locate(engine, sizeof engine)) {
    say("cannot show the list of matches: vorlixcmp is neither beside vorlix nor on PATH");
    return STATUS_NOTHING;
  }
  EngineRun run = engine_choose(cx, engine, c->items.data(), c->items.size(), engine_name, exact);
  return after_choice(cx, c, run, gone, fresh);
}

// The new folders below the current directory join the candidates of a
// name ("*" means the index's); 0 after saying why when memory runs out.
static int gather_new_folders(Candidates* c, const char* engine_name, int exact,
                              std::unordered_set<std::string>* fresh) {
  if (c->over || strcmp(engine_name, "*") == 0) return 1;
  if (add_new_folders(c, engine_name, exact, fresh)) return 1;
  say("out of memory");
  return 0;
}

// With --jump, the first of the order is gone to when no other candidate
// was used as much.
static int clear_favourite(const std::vector<double>& use) {
  for (size_t i = 1; i < use.size(); i++)
    if (use[i] >= use[0]) return 0;
  return !use.empty() && use[0] > 0;
}

// Offers the candidates that can be gone to: the only one is gone to, a
// clear favourite too with --jump, else the engine lets the user choose.
// Two or more candidates mostly mean the list opens: they are put in order
// first, so that the engine starts while they are checked.
static int offer_existing(Context* cx, Candidates* c, const char* engine_name, int exact, int found,
                          std::string_view visits, const std::unordered_set<std::string>& fresh) {
  LineList gone;
  std::vector<double> use;
  char engine[SYS_PATH_MAX];
  EngineSession session;
  int early = !cx->jump && c->items.size() >= 2 && engine_locate(engine, sizeof engine);
  if (early) {
    use = uses_scores(cx, c->items, visits);
    order_by_use(c, &use);
  }
  size_t n = early ? keep_existing_to_engine(cx, c, &gone, &session, engine, engine_name, exact)
                   : keep_existing(c, &gone);
  int list_opens = n >= 2 || (n == 1 && cx->always_list);
  // A prune folds the visits on its way; with the list open, the fold
  // waits for the answer.
  int fold = gone.empty() && found;
  if (early && list_opens) {
    EngineRun run = engine_finish(&session, cx, c->items.data(), c->items.size(), engine_name, exact);
    if (fold && run.outcome != ENGINE_INTERRUPTED) fold_long_visits(cx, visits.size());
    return after_choice(cx, c, run, &gone, fresh);
  }
  engine_abandon(&session);
  if (fold) fold_long_visits(cx, visits.size());
  if (!early && n >= 2) {
    use = uses_scores(cx, c->items, visits);
    order_by_use(c, &use);
  }
  if (n >= 2 && cx->jump && clear_favourite(use)) {
    prune_gone(cx, gone);
    index_if_new(cx, &c->items[0], fresh);
    return go_to_line(cx, &c->items[0]);
  }
  if (list_opens) return choose(cx, c, engine_name, exact, &gone, fresh);
  prune_gone(cx, gone);
  if (n == 1) {
    index_if_new(cx, &c->items[0], fresh);
    return go_to_line(cx, &c->items[0]);
  }
  (void)fputs("No directories...\n", stderr);  // as the engine says it; stderr has no one to tell
  return STATUS_NOTHING;
}

static int go_by_name(Context* cx, const char* const* words, size_t count, const char* name, int exact) {
  if (!context_paths(cx)) return STATUS_NOTHING;
  Query q(words, count, name, exact);
  const char* engine_name = q.engine_name.c_str();
  Candidates c;
  Bytes visits;
  std::unordered_set<std::string> fresh;
  int found = 0, status = STATUS_NOTHING;
  if (!lookup_gather_visits(cx, engine_name, exact, &q.words, LOOKUP_LIMIT, &c, &found, &visits) ||
      !gather_new_folders(&c, engine_name, exact, &fresh)) {
    // said why
  } else if (!found && c.items.empty()) {
    say_no_index(cx);
  } else if (c.over) {
    say_too_many(cx, &q);
  } else {
    status = offer_existing(cx, &c, engine_name, exact, found, visits.view(), fresh);
  }
  // The answer is out: the next lookup gets a names file that works.
  if (c.names_unusable) names_rebuild_detached(cx->index.c_str());
  return status;
}

int command_go(Context* cx, const char* const* words, size_t count, const char* name, int exact) {
  if (count == 0 && is_path_form(name)) {
    int status = go_direct(cx, name);
    if (status >= 0) return status;
  }
  return go_by_name(cx, words, count, name, exact);
}

int command_list(Context* cx, const char* const* words, size_t count, const char* name, int exact,
                 int with_scores) {
  if (!context_paths(cx)) return STATUS_NOTHING;
  Query q(words, count, name, exact);
  const char* engine_name = q.engine_name.c_str();
  Candidates c;
  Bytes visits;
  int found = 0, status = STATUS_NOTHING;
  std::unordered_set<std::string> fresh;
  if (lookup_gather_visits(cx, engine_name, exact, &q.words, 0, &c, &found, &visits) &&
      gather_new_folders(&c, engine_name, exact, &fresh)) {
    if (!found && c.items.empty()) say_no_index(cx);
    std::vector<double> use =
        uses_scores(cx, c.items, visits.view());
    order_by_use(&c, &use);
    char path[INDEX_LINE_MAX + 2];
    // A terminal would act on a name's escape sequences; a pipe gets the bytes.
    int terminal = isatty(1);
    std::vector<unsigned char> is_dir;
    existing_dirs(c.items.data(), c.items.size(), &is_dir);
    for (size_t i = 0; i < is_dir.size(); i++) {
      const Line& l = c.items[i];
      if (!is_dir[i]) continue;
      index_path_for_line(path, l.text, l.len);
      // The score first, in the form /add - reads back.
      if (with_scores) printf("%s ", use_rank_text(use[i]).c_str());
      if (terminal) {
        put_shown(stdout, path, l.len);
        (void)fputc('\n', stdout);
      } else {
        path[l.len] = '\n';
        fwrite(path, 1, l.len + 1, stdout);
      }
      status = STATUS_CHANGED;
    }
  }
  if (c.names_unusable) names_rebuild_detached(cx->index.c_str());
  return status;
}
