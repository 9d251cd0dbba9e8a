#include "tool/startup_files.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "shell/glue.h"
#include "shell/string_file.h"
#include "sys/file_edit.h"
#include "sys/file_io.h"
#include "sys/path.h"
#include "sys/process.h"
#include "tool/glue_command.h"
#include "tool/say.h"
#include "tool/user_shell.h"

static void put(char* out, size_t* n, const char* text, size_t len) {
  memcpy(out + *n, text, len);
  *n += len;
}

static int holds(const char* text, size_t len, const char* what) {
  size_t m = strlen(what);
  for (size_t i = 0; i + m <= len; i++)
    if (memcmp(text + i, what, m) == 0) return 1;
  return 0;
}

static int is_marked(const char* line, size_t len) { return holds(line, len, STARTUP_MARKER); }

static int is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A line's code: without its indentation, a comment and trailing blanks
// (a # at the start or after a blank starts a comment; quotes are not
// followed, which at worst keeps a line that could have gone).
static void code_of(const char* line, size_t len, size_t* from, size_t* to) {
  size_t a = 0;
  while (a < len && is_space(line[a])) a++;
  size_t b = a;
  while (b < len && line[b] != '\n' && !(line[b] == '#' && (b == a || is_space(line[b - 1])))) b++;
  while (b > a && is_space(line[b - 1])) b--;
  *from = a;
  *to = b;
}

static int word_at(const char* s, size_t len, const char* word) {
  size_t m = strlen(word);
  return len >= m && memcmp(s, word, m) == 0 && (len == m || is_space(s[m]) || s[m] == ';');
}

// The code ends where a command must follow: then, do, else, {, (, &&, ||, |.
static int opens(const char* s, size_t len) {
  static const char* const kWords[] = {"then", "do", "else"};
  for (const char* w : kWords) {
    size_t m = strlen(w);
    if (len >= m && memcmp(s + len - m, w, m) == 0 &&
        (len == m || is_space(s[len - m - 1]) || s[len - m - 1] == ';'))
      return 1;
  }
  return len > 0 && (s[len - 1] == '{' || s[len - 1] == '(' || s[len - 1] == '|' ||
                     (len >= 2 && memcmp(s + len - 2, "&&", 2) == 0));
}

// The code starts by closing a block: fi, done, else, elif, esac, }, ), ;;.
static int closes(const char* s, size_t len) {
  static const char* const kWords[] = {"fi", "done", "else", "elif", "esac"};
  for (const char* w : kWords)
    if (word_at(s, len, w)) return 1;
  return len > 0 && (s[0] == '}' || s[0] == ')' || (len >= 2 && memcmp(s, ";;", 2) == 0));
}

// A line of the user's own that loads the glue, as the README writes it or
// close to it: eval "$(vorlix init bash)", vorlix init fish | source, or
// sourcing one of the glue files installed (. /usr/share/vorlix/vorlix.bash).
// `code` is the line without its comment, so a commented-out one does not count.
static int loads_glue(const char* code, size_t len) {
  // The program by name, by path, or by a path quoted as /init writes it.
  if ((holds(code, len, "vorlix init ") || holds(code, len, "vorlix' init ")) &&
      (holds(code, len, "eval") || holds(code, len, "source") || holds(code, len, "execx")))
    return 1;
  // elvish's module, as the install puts it in elvish's lib folder.
  if (len == 10 && memcmp(code, "use vorlix", 10) == 0) return 1;
  static const char* const kGlueFiles[] = {"/vorlix.bash", "/vorlix.zsh", "/vorlix.fish", "/vorlix.sh",
                                           "/vorlix.elv",  "/vorlix.xsh", "/vorlix.tcsh"};
  int sources = word_at(code, len, "source") || word_at(code, len, ".") || holds(code, len, " . ") ||
                holds(code, len, ";. ") || holds(code, len, " source ");
  for (const char* f : kGlueFiles)
    if (sources && holds(code, len, f)) return 1;
  return 0;
}

static int line_number_after(const char* out, size_t n) {
  int lines = 1;
  for (size_t i = 0; i < n; i++) lines += out[i] == '\n';
  return lines;
}

// The last line of out[0, n) with code, as [from, to); 0 when there is none.
static int last_code(const char* out, size_t n, size_t* from, size_t* to) {
  size_t end = n;
  while (end > 0) {
    size_t start = end - 1;
    while (start > 0 && out[start - 1] != '\n') start--;
    size_t a, b;
    code_of(out + start, end - start, &a, &b);
    if (a < b) return *from = start + a, *to = start + b, 1;
    end = start;
  }
  return 0;
}

// The next line from `pos` on with code that is not a marked line.
static int next_code(const char* data, size_t len, size_t pos, size_t* from, size_t* to) {
  while (pos < len) {
    const char* lf = (const char*)memchr(data + pos, '\n', len - pos);
    size_t end = lf ? (size_t)(lf - data) + 1 : len;
    size_t a, b;
    code_of(data + pos, end - pos, &a, &b);
    if (a < b && !is_marked(data + pos, end - pos)) return *from = pos + a, *to = pos + b, 1;
    pos = end;
  }
  return 0;
}

// bash refuses an empty block (`then fi`) and a dangling &&: a marked line
// that is all its block holds, or all that follows an &&, stays as `:`.
static int needed_in_place(const char* out, size_t n, const char* data, size_t len, size_t after) {
  size_t a, b;
  if (!last_code(out, n, &a, &b) || !opens(out + a, b - a)) return 0;
  if (out[b - 1] == '|' || out[b - 1] == '&') return 1;
  size_t c, d;
  return !next_code(data, len, after, &c, &d) || closes(data + c, d - c);
}

// The line and its line end, the notes asked for just after its marker.
static void put_line(char* out, size_t* n, const StartupEdit* in, int made, int line_end) {
  size_t at = in->line_len, m = sizeof STARTUP_MARKER - 1;
  for (size_t i = in->line_len >= m ? in->line_len - m + 1 : 0; i-- > 0;)
    if (memcmp(in->line + i, STARTUP_MARKER, m) == 0) {
      at = i + m;
      break;
    }
  put(out, n, in->line, at);
  if (made) put(out, n, STARTUP_NOTE_MADE, sizeof STARTUP_NOTE_MADE - 1);
  if (line_end) put(out, n, STARTUP_NOTE_LINE_END, sizeof STARTUP_NOTE_LINE_END - 1);
  put(out, n, in->line + at, in->line_len - at);
  put(out, n, "\n", 1);
}

StartupResult startup_edit(const StartupEdit* in) {
  StartupResult result;
  StartupResult* r = &result;
  const char* data = in->data;
  size_t len = in->len;
  // Room for the line, its notes, a line end before and after; written in
  // place, then cut to what was written.
  r->out.resize(len + in->line_len + sizeof STARTUP_NOTE_MADE + sizeof STARTUP_NOTE_LINE_END + 3);
  char* out = &r->out[0];
  size_t n = 0, pos = 0;
  int made = 0, line_end = 0, removed_last = 0;
  while (pos < len) {
    const char* lf = (const char*)memchr(data + pos, '\n', len - pos);
    size_t end = lf ? (size_t)(lf - data) + 1 : len;
    const char* l = data + pos;
    size_t l_len = end - pos;
    removed_last = 0;
    if (!is_marked(l, l_len)) {
      size_t a, b;
      code_of(l, l_len, &a, &b);
      if (!r->own_line && loads_glue(l + a, b - a)) r->own_line = line_number_after(out, n);
      put(out, &n, l, l_len);
      pos = end;
      continue;
    }
    int made_here = holds(l, l_len, STARTUP_NOTE_MADE) || holds(l, l_len, STARTUP_OLD_NOTE_MADE);
    int line_end_here = holds(l, l_len, STARTUP_NOTE_LINE_END) || holds(l, l_len, STARTUP_OLD_NOTE_LINE_END);
    made |= made_here;
    line_end |= line_end_here;
    if (++r->marked == 1 && in->line) {
      put_line(out, &n, in, made_here, line_end_here);
    } else if (in->strict_blocks && needed_in_place(out, n, data, len, end)) {
      size_t indent = 0;
      while (indent < l_len && (l[indent] == ' ' || l[indent] == '\t')) indent++;
      put(out, &n, l, indent);
      put(out, &n, ":", 1);
      if (lf) put(out, &n, "\n", 1);
      r->stood_in++;
    } else {
      removed_last = 1;
    }
    pos = end;
  }
  if (!r->marked && in->line && !r->own_line) {
    int glued = n > 0 && out[n - 1] != '\n';
    if (glued) put(out, &n, "\n", 1);
    // What the line's removal is to give back: no file, or no last line end.
    put_line(out, &n, in, !in->existed, glued);
  }
  if (!in->line && removed_last && line_end && n > 0 && out[n - 1] == '\n') n--;
  r->remove = !in->line && made && n == 0;
  r->out.resize(n);
  return result;
}

// The shell meant: as named, else the glue's, else the one vorlix runs in.
static const ShellGlue* shell_meant(const Context* cx, const char* shell) {
  if (shell) return glue_for(shell);
  if (cx->shell) return glue_for(cx->shell);
  return user_shell();
}

// The load line for this program, made as the glue's quoting rules say;
// empty after saying why it cannot be made.
static std::string load_line(const ShellGlue* g, const char* cmd, int jump) {
  std::string self = glue_program_path();
  if (self.empty()) return self;
  StringFile f;
  if (f.get()) glue_expand(f.get(), g, g->load_line, self.c_str(), cmd, jump);
  // A stream in memory fails only when memory runs out, and says so at the close.
  std::string line;
  if (!f.finish(&line)) say("out of memory");
  return line;
}

// A start-up file we may rewrite: the user's own (root may edit anyone's,
// keeping the owner) and writable by its owner. 0 after saying why not.
static int may_rewrite(const FileEdit* e, const char* path) {
  if (!e->existed) return 1;
  if (geteuid() != 0 && e->uid != geteuid()) {
    say("%s belongs to another user; it is unchanged", path);
    return 0;
  }
  if (!(e->mode & S_IWUSR)) {
    say("%s is read-only; it is unchanged", path);
    return 0;
  }
  return 1;
}

// What an edit of a start-up file found and did.
struct StartupOutcome {
  bool ok = false;       // false: said why, the file is unchanged
  bool changed = false;  // its bytes differ, or it went
  bool existed = false;
  int marked = 0, stood_in = 0, own_line = 0;
};

// Rewrites the start-up file with `line` in place (null: without it), or
// removes it when /init made it and it holds nothing else. Taking a line
// out of a file that is not there leaves it not there.
static StartupOutcome edit_startup(const ShellGlue* g, const char* path, const std::string* line) {
  StartupOutcome o;
  SysError err = {0, NULL};
  // Nothing to take out of a file that is not there, nor a folder to make.
  struct stat st;
  if (!line && stat(path, &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    o.ok = true;
    return o;
  }
  FileEdit e;
  if (!file_edit_begin(&e, path, 0644, kLockWait, NULL, &err)) {
    say_failure(&err, path, "; it is unchanged");
    return o;
  }
  o.existed = e.existed;
  StartupResult r;
  o.ok = (!line && !e.existed) || may_rewrite(&e, path);
  StartupEdit in = {e.data, e.len, e.existed, strcmp(g->name, "bash") == 0, line ? line->data() : NULL,
                    line ? line->size() : 0};
  if (!o.ok || (!line && !e.existed)) {
    // Refused, or gone meanwhile: nothing to do.
  } else if ((r = startup_edit(&in)).remove) {
    if (!(o.ok = file_edit_remove(&e, &err))) say_failure(&err, path, "; it is unchanged");
    o.changed = o.ok;
  } else {
    o.changed = r.out.size() != e.len || memcmp(r.out.data(), e.data, r.out.size()) != 0;
    if (o.changed && !(o.ok = file_edit_commit(&e, r.out.data(), r.out.size(), &err)))
      say_failure(&err, path, "; it is unchanged");
  }
  o.marked = r.marked;
  o.stood_in = r.stood_in;
  o.own_line = r.own_line;
  return o;
}

static const ShellGlue* startup_shell(const Context* cx, const char* shell, std::string* path, int* status) {
  const ShellGlue* g = shell_meant(cx, shell);
  const char* login = getenv("SHELL");
  const char* base = login ? path_name(login).data() : NULL;
  if (!g && shell) {
    *status = no_glue_for(shell);
    return NULL;
  }
  if (!g) {
    *status = !cx->shell && base && *base
                  ? usage_error("the login shell %s has no glue; name a shell that has: " GLUE_SHELLS, base)
                  : usage_error("name the shell: " GLUE_SHELLS);
    return NULL;
  }
  if (!g->startup_file(path)) {
    const char* env = getenv("ENV");
    if (g->profile_file && env && *env)
      say("cannot tell where sh's start-up file is: ENV is no plain absolute path");
    else
      say("cannot tell where %s's start-up file is: HOME is not set", g->name);
    *status = STATUS_NOTHING;
    return NULL;
  }
  return g;
}

// The file a login sets ENV in for dash, or empty: none for this shell,
// or no HOME.
static std::string profile_path(const ShellGlue* g) {
  std::string path;
  if (!g->profile_file || !g->profile_file(&path)) return std::string();
  return path;
}

// Says what /init did to the start-up file and, where dash reads it only
// through ENV, sets ENV for a login. Returns the exit status.
static int report_init(const ShellGlue* g, const char* path, const char* cmd, const StartupOutcome& o) {
  if (!o.ok) return STATUS_NOTHING;
  // Left to the user's own line: a second one would load the glue twice.
  if (o.own_line && !o.marked) {
    say("%s already loads vorlix through a line of its own (line %d); nothing is added", path, o.own_line);
    return STATUS_CHANGED;
  }
  // The function's name where it is not the program's.
  char as[80] = "";
  if (strcmp(cmd, GLUE_DEFAULT_COMMAND) != 0) snprintf(as, sizeof as, " as %.60s", cmd);
  if (!o.changed)
    say("%s already loads vorlix%s", path, as);
  else if (o.marked)
    say("%s now loads vorlix%s: its old line is brought up to date; it takes effect in new %s sessions",
        path, as, g->name);
  else
    say("%s now loads vorlix%s; it takes effect in new %s sessions", path, as, g->name);
  // An ENV of the environment's own named the file already.
  const char* env = getenv("ENV");
  std::string profile = profile_path(g);
  if (profile.empty() || (env && *env)) return STATUS_CHANGED;
  std::string profile_line = g->profile_line;
  StartupOutcome p = edit_startup(g, profile.c_str(), &profile_line);
  if (!p.ok) return STATUS_NOTHING;
  if (p.changed)
    say("%s now sets ENV to that file for a dash login (not for ksh93 or mksh); it takes effect "
        "at your next login",
        profile.c_str());
  return STATUS_CHANGED;
}

// 1 when the login file `profile` sets ENV itself, on a line not ours:
// dash reads the file it names, and a line of ours after it would take
// that file away from dash.
static int profile_sets_env(const std::string& profile) {
  Bytes text;
  if (profile.empty() || !read_file(profile.c_str(), &text, NULL)) return 0;
  std::string_view all = text.view();
  int sets = 0;
  for (size_t at = 0; at < all.size() && !sets;) {
    size_t end = all.find('\n', at);
    if (end == std::string_view::npos) end = all.size();
    std::string_view l = all.substr(at, end - at);
    at = end + 1;
    while (!l.empty() && (l[0] == ' ' || l[0] == '\t')) l.remove_prefix(1);
    if (l.substr(0, 7) == "export ") l.remove_prefix(7);
    while (!l.empty() && (l[0] == ' ' || l[0] == '\t')) l.remove_prefix(1);
    sets = l.substr(0, 4) == "ENV=" && l.find("# added by vorlix /init") == std::string_view::npos;
  }
  return sets;
}

int command_init_startup(Context* cx, const char* shell, const char* cmd, int jump) {
  std::string path_text;
  int status = STATUS_NOTHING;
  const ShellGlue* g = startup_shell(cx, shell, &path_text, &status);
  const char* path = path_text.c_str();
  if (!g) return status;
  if ((status = glue_jump_name_refused(g, cmd, jump))) return status;
  std::string line = load_line(g, cmd, jump);
  if (line.empty()) return STATUS_NOTHING;
  const char* env = getenv("ENV");
  std::string profile = profile_path(g);
  if (!(env && *env) && profile_sets_env(profile)) {
    say("%s sets ENV itself, so dash reads the file it names: add this line there, or run /init "
        "with that ENV exported: %s",
        profile.c_str(), line.c_str());
    return STATUS_NOTHING;
  }
  // fish loads the package's vendor function by itself: a line would load
  // the same glue again, and one /init added before goes. (The function
  // it loads takes no --jump.)
  std::string self = glue_program_path();
  std::string from = strcmp(cmd, GLUE_DEFAULT_COMMAND) == 0 && !jump && g->loads_by_itself && !self.empty()
                         ? g->loads_by_itself(self.c_str())
                         : std::string();
  if (from.empty()) return report_init(g, path, cmd, edit_startup(g, path, &line));
  StartupOutcome o = edit_startup(g, path, NULL);
  if (!o.ok) return STATUS_NOTHING;
  say("%s loads vorlix by itself, from %s at the first call: %s %s", g->name, from.c_str(),
      o.changed ? "the line /init had added is taken out of" : "nothing is added to", path);
  return STATUS_CHANGED;
}

int command_clear_startup(Context* cx, const char* shell) {
  std::string path_text;
  int status = STATUS_NOTHING;
  const ShellGlue* g = startup_shell(cx, shell, &path_text, &status);
  const char* path = path_text.c_str();
  if (!g) return status;
  StartupOutcome o = edit_startup(g, path, NULL);
  if (!o.ok) return STATUS_NOTHING;
  // The line that named the file for dash goes with it.
  std::string profile = profile_path(g);
  StartupOutcome p;
  if (!profile.empty() && !(p = edit_startup(g, profile.c_str(), NULL)).ok) return STATUS_NOTHING;
  if (p.changed) say("%s no longer sets ENV", profile.c_str());
  // Only the marked line is ours to take out.
  if (o.own_line) {
    say("%s%s loads vorlix through line %d, a line of your own: it is yours to remove", path,
        o.changed ? " no longer has the line /init added, but still" : "", o.own_line);
    return STATUS_NOTHING;
  }
  if (o.stood_in)
    say("%s no longer loads vorlix; its line was all a block held, so ':' stands in its place", path);
  else
    say(o.changed ? "%s no longer loads vorlix" : "%s does not load vorlix", path);
  return STATUS_CHANGED;
}
