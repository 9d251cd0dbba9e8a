#include "tool/forget_add.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "index/line_rules.h"
#include "index/lines.h"
#include "index/use_store.h"
#include "sys/bytes.h"
#include "sys/path.h"
#include "tool/index_rewrite.h"
#include "tool/say.h"
#include "tool/use_counts.h"

// Index lines made here, one after another in one buffer; a Line points
// into it only once every line is in.
struct MadeLines {
  Bytes bytes;
  std::vector<size_t> ends;
  LineList lines;
  // Each line once, however often its directory is named: memory grows
  // with the directories, not with the input (`yes / | vorlix /add -`).
  std::unordered_set<std::string> have;
};

static int made_push(MadeLines* m, const char* line, size_t len) {
  if (!m->have.emplace(line, len).second) return 1;
  m->bytes.append(line, len);
  m->ends.push_back(m->bytes.size());
  return 1;
}

// The lines, sorted and without duplicates.
static int made_finish(MadeLines* m) {
  m->lines.reserve(m->ends.size());
  size_t start = 0;
  for (size_t end : m->ends) {
    m->lines.push_back(Line{m->bytes.data() + start, end - start});
    start = end;
  }
  std::sort(m->lines.begin(), m->lines.end(), line_less);
  m->lines.erase(std::unique(m->lines.begin(), m->lines.end(),
                             [](const Line& a, const Line& b) { return !line_less(a, b) && !line_less(b, a); }),
                 m->lines.end());
  return 1;
}

static int neither_file_exists(const Context* cx) {
  struct stat st;
  return stat(cx->index.c_str(), &st) != 0 && errno == ENOENT && stat(cx->visits.c_str(), &st) != 0 && errno == ENOENT;
}

// `dir` made absolute against the working directory, with ".", ".." and
// doubled slashes resolved by the text alone: the directory may be gone.
// False when the working directory cannot be told, or where the text or
// the path made of it is too long for a path.
static bool lexical_absolute(const char* dir, std::string* out) {
  std::string joined;
  if (dir[0] == '/') {
    joined = dir;
  } else {
    char cwd[SYS_PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return false;
    joined = std::string(cwd) + "/" + dir;
  }
  if (joined.size() >= 2 * SYS_PATH_MAX) return false;
  out->clear();
  for (size_t at = 0; at < joined.size();) {
    size_t end = std::min(joined.find('/', at), joined.size());
    std::string_view comp(joined.data() + at, end - at);
    at = end + 1;
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      out->resize(std::min(out->rfind('/'), out->size()));
      continue;
    }
    *out += '/';
    *out += comp;
    if (out->size() >= SYS_PATH_MAX) return false;
  }
  if (out->empty()) *out = "/";
  return true;
}

static int has_dot_dot(const char* dir) {
  for (const char* p = dir; (p = strstr(p, "..")) != NULL; p += 2)
    if ((p == dir || p[-1] == '/') && (p[2] == '\0' || p[2] == '/')) return 1;
  return 0;
}

struct Forgetting {
  const LineList* dirs;  // sorted
  size_t taken;
};

static int below_a_dir(const Line* line, void* ctx) {
  const LineList* dirs = ((Forgetting*)ctx)->dirs;
  size_t len = line_without_cr(line->text, line->len);
  for (const Line& d : *dirs)
    if (line_at_or_below(line->text, len, d.text, d.len)) return 1;
  return 0;
}

static int drop_below(LineList* lines, void* ctx) {
  Forgetting* f = (Forgetting*)ctx;
  // Duplicates (a visit of an indexed directory) go first, so that each
  // entry counts once.
  line_list_sort_unique(lines);
  size_t before = lines->size();
  line_list_filter(lines, below_a_dir, ctx);
  f->taken = before - lines->size();
  return 1;
}

static int skip_dashes(char*** dirs, int* count) {
  if (*count > 0 && strcmp((*dirs)[0], "--") == 0) {
    (*dirs)++, (*count)--;
    return 1;
  }
  return 0;
}

int command_forget(Context* cx, char** dirs, int count) {
  skip_dashes(&dirs, &count);
  if (!context_paths(cx)) return STATUS_NOTHING;
  MadeLines made;
  for (int i = 0; i < count; i++) {
    char real[SYS_PATH_MAX], line[INDEX_LINE_MAX + 1];
    std::string path;
    int n = -1;
    // An empty word would name the working directory, and the .. of a path
    // that is gone can be read by its text alone: a script's empty variable
    // or a stale path must not take a whole tree out.
    if (!dirs[i][0]) {
      say("an empty word names no directory");
      continue;
    }
    if (realpath(dirs[i], real)) {
      n = index_line_for_path(line, real, strlen(real), NULL);
    } else if (has_dot_dot(dirs[i])) {
      say("%s does not exist, so its .. cannot be followed; name the directory without it", dirs[i]);
      continue;
    } else if (lexical_absolute(dirs[i], &path)) {
      n = index_line_for_path(line, path.data(), path.size(), NULL);
    }
    if (n < 0) {
      say("%s cannot be in the index", dirs[i]);
      continue;
    }
    if (!made_push(&made, line, (size_t)n)) return say("out of memory; the index is unchanged"), STATUS_NOTHING;
  }
  if (!made_finish(&made)) return say("out of memory; the index is unchanged"), STATUS_NOTHING;
  if (made.lines.empty()) return STATUS_NOTHING;
  if (neither_file_exists(cx)) {
    say("there is no index at %s yet; nothing to forget", cx->index.c_str());
    return STATUS_NOTHING;
  }
  Forgetting f = {&made.lines, 0};
  if (!rewrite_index(cx, drop_below, &f)) return STATUS_NOTHING;
  uses_forget_below(cx, made.lines);
  if (f.taken == 0) {
    say("nothing at or below %s is in the index", count == 1 ? dirs[0] : "those directories");
    return STATUS_NOTHING;
  }
  say("%zu %s taken out of the index", f.taken, f.taken == 1 ? "directory" : "directories");
  return STATUS_CHANGED;
}

// Adds the index line of `path` when it is an existing directory; 0 when
// it is none (or no line can carry it), with the reason in *why. `made_line`
// (may be NULL) gets the line, whether it was made now or before.
static int add_path(MadeLines* made, const char* path, const char** why, int* no_memory,
                    std::string* made_line = NULL) {
  char real[SYS_PATH_MAX], line[INDEX_LINE_MAX + 1];
  struct stat st;
  *why = NULL;
  if (!realpath(path, real) || stat(real, &st) != 0) return *why = strerror(errno), 0;
  if (!S_ISDIR(st.st_mode)) return *why = strerror(ENOTDIR), 0;
  int n = index_line_for_path(line, real, strlen(real), NULL);
  if (n < 0) return *why = "an index line cannot carry its path", 0;
  if (!made_push(made, line, (size_t)n)) return *no_memory = 1, 0;
  if (made_line) made_line->assign(line, (size_t)n);
  return 1;
}

// How the reading of standard input ended.
enum class StdinEnd { kEnd, kNul, kReadError };

// What the lines of standard input have given so far.
struct StdinRead {
  MadeLines* made;
  std::vector<RankSet>* ranks;
  std::unordered_map<std::string, size_t> rank_of;  // index line -> its place in *ranks
  size_t skipped = 0;  // lines that name no directory
  size_t refused = 0;  // lines too long to be a path
  int no_memory = 0;
};

// One line of standard input, done: a path to add, or a rank and a path
// (as zoxide query -l -s prints them), or one skipped.
static void stdin_line(StdinRead* r, std::string* line, bool too_long, size_t number) {
  // A list written with CR LF: no index line holds a CR.
  if (!line->empty() && line->back() == '\r') line->pop_back();
  if (too_long || line->size() > SYS_PATH_MAX) {
    say("line %zu of standard input is longer than %d bytes; it is skipped", number, (int)SYS_PATH_MAX);
    r->refused++;
  } else if (!line->empty()) {
    const char* why;
    double rank = 0;
    std::string made_line;
    size_t at = ranked_line_split(line->data(), line->size(), &rank);
    if (!add_path(r->made, line->c_str() + at, &why, &r->no_memory, &made_line)) {
      ++r->skipped;
    } else if (at) {
      // The last rank given a directory stands; each is kept once.
      auto found = r->rank_of.emplace(made_line, r->ranks->size());
      if (found.second) r->ranks->push_back(RankSet{made_line, rank});
      else (*r->ranks)[found.first->second].rank = rank;
    }
  }
  line->clear();
}

// One path a line, or a rank and a path; empty lines are no paths. Read a
// piece at a time, so that memory stays bounded whatever comes: a line
// longer than any path is skipped (its line number said) and reading goes
// on after its end; a NUL byte, which no path holds, means this is no list
// of paths (/dev/zero), and ends the reading with *nul_line its line.
static StdinEnd add_from_stdin(StdinRead* r, size_t* nul_line) {
  static char chunk[1 << 16];
  std::string line;
  bool too_long = false;
  size_t number = 1;
  for (;;) {
    ssize_t n = read(0, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return StdinEnd::kReadError;
    if (n == 0) break;
    const char* p = chunk;
    const char* end = chunk + n;
    while (p < end) {
      const char* lf = (const char*)memchr(p, '\n', (size_t)(end - p));
      const char* stop = lf ? lf : end;
      if (memchr(p, '\0', (size_t)(stop - p))) return *nul_line = number, StdinEnd::kNul;
      // Room for the longest path and a CR after it; more is too long.
      if (!too_long && line.size() + (size_t)(stop - p) > SYS_PATH_MAX + 1) too_long = true, line.clear();
      if (!too_long) line.append(p, stop);
      if (!lf) break;
      stdin_line(r, &line, too_long, number++);
      too_long = false;
      p = lf + 1;
    }
  }
  if (!line.empty() || too_long) stdin_line(r, &line, too_long, number);
  return StdinEnd::kEnd;
}

struct Adding {
  const LineList* lines;  // sorted, no duplicates
  size_t added;
};

static int add_new(LineList* lines, void* ctx) {
  Adding* a = (Adding*)ctx;
  line_list_sort_unique(lines);
  size_t old = lines->size();
  for (const Line& l : *a->lines) {
    if (std::binary_search(lines->begin(), lines->begin() + old, l, line_less)) continue;
    lines->push_back(l);
    a->added++;
  }
  return 1;
}

int command_add(Context* cx, char** dirs, int count) {
  int literal = skip_dashes(&dirs, &count), status = STATUS_CHANGED, no_memory = 0;
  if (!context_paths(cx)) return STATUS_NOTHING;
  MadeLines made;
  std::vector<RankSet> ranks;
  size_t skipped = 0, refused = 0;
  for (int i = 0; i < count && !no_memory; i++) {
    const char* why;
    if (!literal && strcmp(dirs[i], "-") == 0) {
      size_t nul_line = 0;
      StdinRead r = {&made, &ranks, {}, 0, 0, 0};
      StdinEnd end = add_from_stdin(&r, &nul_line);
      skipped += r.skipped;
      refused += r.refused;
      no_memory |= r.no_memory;
      if (end == StdinEnd::kReadError) {
        say("cannot read standard input: %s; the index is unchanged", strerror(errno));
        return STATUS_NOTHING;
      }
      if (end == StdinEnd::kNul) {
        say("line %zu of standard input holds a NUL byte, which no path holds; the index is unchanged",
            nul_line);
        return STATUS_NOTHING;
      }
    } else if (!add_path(&made, dirs[i], &why, &no_memory) && !no_memory) {
      say("cannot add %s: %s", dirs[i], why);
      status = STATUS_NOTHING;
    }
  }
  if (no_memory || !made_finish(&made)) return say("out of memory; the index is unchanged"), STATUS_NOTHING;
  // A line that could not be added fails the import, counted; those in
  // the index already (a second run of it) do not.
  if (skipped) {
    say("%zu %s of standard input named no directory and %s skipped", skipped,
        skipped == 1 ? "line" : "lines", skipped == 1 ? "was" : "were");
    status = STATUS_NOTHING;
  }
  // Each said with its number already.
  if (refused) status = STATUS_NOTHING;
  if (made.lines.empty()) return status;
  Adding a = {&made.lines, 0};
  if (!rewrite_index(cx, add_new, &a)) return STATUS_NOTHING;
  uses_set(cx, ranks);
  size_t known = made.lines.size() - a.added;
  if (known) say("%zu %s in the index already", known, known == 1 ? "was" : "were");
  say("%zu %s added to the index", a.added, a.added == 1 ? "directory" : "directories");
  // Ranked lines change the order even where they add nothing.
  if (!ranks.empty() && !cx->uses_refused) say("%zu %s set", ranks.size(), ranks.size() == 1 ? "rank" : "ranks");
  return status;
}
