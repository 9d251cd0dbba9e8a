#include "tool/forget_add.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "index/line_rules.h"
#include "index/lines.h"
#include "index/use_store.h"
#include "sys/path.h"
#include "tool/index_rewrite.h"
#include "tool/say.h"
#include "tool/use_counts.h"

// Index lines made here, one after another in one buffer; a Line points
// into it only once every line is in.
struct MadeLines {
  std::vector<char> bytes;
  std::vector<size_t> ends;
  LineList lines;
};

static int made_push(MadeLines* m, const char* line, size_t len) {
  m->bytes.insert(m->bytes.end(), line, line + len);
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
  return stat(cx->index, &st) != 0 && errno == ENOENT && stat(cx->visits, &st) != 0 && errno == ENOENT;
}

// `dir` made absolute against the working directory, with ".", ".." and
// doubled slashes resolved by the text alone: the directory may be gone.
static int lexical_absolute(const char* dir, char* out, size_t cap) {
  char joined[2 * SYS_PATH_MAX];
  if (dir[0] == '/') {
    if (strlen(dir) >= sizeof joined) return 0;
    strcpy(joined, dir);
  } else {
    char cwd[SYS_PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return 0;
    if ((size_t)snprintf(joined, sizeof joined, "%s/%s", cwd, dir) >= sizeof joined) return 0;
  }
  size_t n = 0;
  for (char* comp = strtok(joined, "/"); comp; comp = strtok(NULL, "/")) {
    if (strcmp(comp, ".") == 0) continue;
    if (strcmp(comp, "..") == 0) {
      while (n > 0 && out[n - 1] != '/') n--;
      if (n > 0) n--;
      continue;
    }
    size_t len = strlen(comp);
    if (n + len + 2 > cap) return 0;
    out[n++] = '/';
    memcpy(out + n, comp, len);
    n += len;
  }
  if (n == 0) out[n++] = '/';
  out[n] = '\0';
  return 1;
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
    char path[SYS_PATH_MAX], line[INDEX_LINE_MAX + 1];
    int n = -1;
    // An empty word would name the working directory, and the .. of a path
    // that is gone can be read by its text alone: a script's empty variable
    // or a stale path must not take a whole tree out.
    if (!dirs[i][0]) {
      say("an empty word names no directory");
      continue;
    }
    if (realpath(dirs[i], path)) {
      n = index_line_for_path(line, path, strlen(path), NULL);
    } else if (has_dot_dot(dirs[i])) {
      say("%s does not exist, so its .. cannot be followed; name the directory without it", dirs[i]);
      continue;
    } else if (lexical_absolute(dirs[i], path, sizeof path)) {
      n = index_line_for_path(line, path, strlen(path), NULL);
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
    say("there is no index at %s yet; nothing to forget", cx->index);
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
// it is none (or no line can carry it), with the reason in *why.
static int add_path(MadeLines* made, const char* path, const char** why, int* no_memory) {
  char real[SYS_PATH_MAX], line[INDEX_LINE_MAX + 1];
  struct stat st;
  *why = NULL;
  if (!realpath(path, real) || stat(real, &st) != 0) return *why = strerror(errno), 0;
  if (!S_ISDIR(st.st_mode)) return *why = strerror(ENOTDIR), 0;
  int n = index_line_for_path(line, real, strlen(real), NULL);
  if (n < 0) return *why = "an index line cannot carry its path", 0;
  if (!made_push(made, line, (size_t)n)) return *no_memory = 1, 0;
  return 1;
}

// The index line made last.
static std::string last_made(const MadeLines* m) {
  size_t end = m->ends.back(), start = m->ends.size() > 1 ? m->ends[m->ends.size() - 2] : 0;
  return std::string(m->bytes.data() + start, end - start);
}

// One path a line, or a rank and a path (as zoxide query -l -s prints
// them), whose rank goes into `ranks`; empty lines are no paths. Returns 0
// when standard input cannot be read.
static int add_from_stdin(MadeLines* made, std::vector<RankSet>* ranks, size_t* skipped, int* no_memory) {
  char* buf = NULL;
  size_t cap = 0;
  ssize_t n;
  const char* why;
  while (!*no_memory && (n = getline(&buf, &cap, stdin)) >= 0) {
    if (n > 0 && buf[n - 1] == '\n') buf[--n] = '\0';
    // A list written with CR LF: no index line holds a CR.
    if (n > 0 && buf[n - 1] == '\r') buf[--n] = '\0';
    if (n == 0) continue;
    double rank = 0;
    size_t at = ranked_line_split(buf, (size_t)n, &rank);
    if (strlen(buf) != (size_t)n || !add_path(made, buf + at, &why, no_memory)) {
      ++*skipped;
    } else if (at) {
      ranks->push_back(RankSet{last_made(made), rank});
    }
  }
  int ok = !ferror(stdin);
  free(buf);
  return ok;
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
  size_t skipped = 0;
  for (int i = 0; i < count && !no_memory; i++) {
    const char* why;
    if (!literal && strcmp(dirs[i], "-") == 0) {
      if (!add_from_stdin(&made, &ranks, &skipped, &no_memory)) {
        say("cannot read standard input: %s; the index is unchanged", strerror(errno));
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
  if (made.lines.empty()) return status;
  Adding a = {&made.lines, 0};
  if (!rewrite_index(cx, add_new, &a)) return STATUS_NOTHING;
  uses_set(cx, ranks);
  size_t known = made.lines.size() - a.added;
  if (known) say("%zu %s in the index already", known, known == 1 ? "was" : "were");
  say("%zu %s added to the index", a.added, a.added == 1 ? "directory" : "directories");
  return status;
}
