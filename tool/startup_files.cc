#include "tool/startup_files.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "index/file_edit.h"
#include "shell/glue.h"
#include "tool/glue_command.h"
#include "tool/say.h"
#include "tool/self.h"
#include "tool/usage.h"

static void put(char* out, size_t* n, const char* text, size_t len) {
  memcpy(out + *n, text, len);
  *n += len;
}

static int is_marked(const char* line, size_t len) {
  size_t m = sizeof STARTUP_MARKER - 1;
  for (size_t i = 0; i + m <= len; i++)
    if (memcmp(line + i, STARTUP_MARKER, m) == 0) return 1;
  return 0;
}

char* startup_edit(const char* data, size_t len, const char* line, size_t line_len,
                   size_t* out_len, int* marked) {
  char* out = (char*)malloc(len + line_len + 2);
  if (!out) return NULL;
  size_t n = 0, pos = 0;
  *marked = 0;
  while (pos < len) {
    const char* lf = (const char*)memchr(data + pos, '\n', len - pos);
    size_t end = lf ? (size_t)(lf - data) + 1 : len;
    if (!is_marked(data + pos, end - pos)) {
      put(out, &n, data + pos, end - pos);
    } else if (++*marked == 1 && line) {
      put(out, &n, line, line_len);
      put(out, &n, "\n", 1);
    }
    pos = end;
  }
  if (!*marked && line) {
    if (n > 0 && out[n - 1] != '\n') put(out, &n, "\n", 1);
    put(out, &n, line, line_len);
    put(out, &n, "\n", 1);
  }
  *out_len = n;
  return out;
}

// The shell meant: as named, else the glue's, else the login shell's.
static const ShellGlue* shell_meant(const Context* cx, const char* shell) {
  if (shell) return glue_for(shell);
  if (cx->shell) return glue_for(cx->shell);
  const char* login = getenv("SHELL");
  const char* base = login ? strrchr(login, '/') : NULL;
  return glue_for(base ? base + 1 : login);
}

// The load line for this program, made as the glue's quoting rules say.
static char* load_line(const ShellGlue* g, const char* cmd, size_t* len) {
  char self[PATH_MAX];
  if (!self_path(self, sizeof self)) return NULL;
  char* text = NULL;
  FILE* f = open_memstream(&text, len);
  if (!f) return NULL;
  glue_expand(f, g, g->load_line, self, cmd);
  fclose(f);
  return text;
}

static void say_edit_failed(const FileEdit* e, const char* path) {
  say("%s %s: %s; it is unchanged", e->failed ? e->failed : "cannot write", shown(path),
      strerror(e->error));
}

// Rewrites the start-up file with `line` in place (NULL: without it).
static int edit_startup(const char* path, const char* line, size_t line_len, int* marked,
                        int* changed) {
  FileEdit e;
  if (!file_edit_begin(&e, path, 0644, NULL)) {
    say_edit_failed(&e, path);
    return 0;
  }
  size_t n = 0;
  char* out = startup_edit(e.data, e.len, line, line_len, &n, marked);
  int ok = out != NULL;
  *changed = ok && (n != e.len || memcmp(out, e.data, n) != 0);
  if (ok && *changed && !(ok = file_edit_commit(&e, out, n))) say_edit_failed(&e, path);
  free(out);
  file_edit_end(&e);
  return ok;
}

static const ShellGlue* startup_shell(const Context* cx, const char* shell, char* path, size_t cap,
                                      int* status) {
  const ShellGlue* g = shell_meant(cx, shell);
  if (!g) {
    *status = shell ? usage_error("there is no glue for %s; " GLUE_SHELLS " have one", shell)
                    : usage_error("%sname the shell: bash, zsh, fish or sh", NULL);
    return NULL;
  }
  if (!g->startup_file(path, cap)) {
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

int command_init_startup(Context* cx, const char* shell, const char* cmd) {
  char path[PATH_MAX];
  int status = STATUS_NOTHING;
  const ShellGlue* g = startup_shell(cx, shell, path, sizeof path, &status);
  if (!g) return status;
  if ((status = glue_name_refused(g, cmd))) return status;
  size_t len = 0;
  char* line = load_line(g, cmd, &len);
  if (!line) {
    say("cannot tell where this program is");
    return STATUS_NOTHING;
  }
  int marked = 0, changed = 0;
  int ok = edit_startup(path, line, len, &marked, &changed);
  free(line);
  if (!ok) return STATUS_NOTHING;
  if (!changed)
    say("%s already loads vorlix", shown(path));
  else
    say("%s now loads vorlix; it takes effect in new %s sessions", shown(path), g->name);
  // dash reads that file only where a login has set ENV.
  char profile[PATH_MAX];
  if (g->profile_file && g->profile_file(profile, sizeof profile)) {
    if (!edit_startup(profile, g->profile_line, strlen(g->profile_line), &marked, &changed))
      return STATUS_NOTHING;
    if (changed)
      say("%s now sets ENV to that file; it takes effect at your next login", shown(profile));
  }
  return STATUS_CHANGED;
}

int command_clear_startup(Context* cx, const char* shell) {
  char path[PATH_MAX];
  int status = STATUS_NOTHING;
  const ShellGlue* g = startup_shell(cx, shell, path, sizeof path, &status);
  if (!g) return status;
  FILE* exists = fopen(path, "r");
  if (!exists) {
    say("%s does not load vorlix", shown(path));
    return STATUS_CHANGED;
  }
  fclose(exists);
  int marked = 0, changed = 0;
  if (!edit_startup(path, NULL, 0, &marked, &changed)) return STATUS_NOTHING;
  say(changed ? "%s no longer loads vorlix" : "%s does not load vorlix", shown(path));
  return STATUS_CHANGED;
}
