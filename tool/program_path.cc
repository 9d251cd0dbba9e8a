/*
 * Finds the running executable's path, asking self_path first and falling back on the noted
 * argv[0]. That fallback needs program_path_note to have run, and only the pointer is kept, so the
 * string must stay alive.
 */
#include "tool/program_path.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sys/process.h"

static const char* g_argv0 = NULL;

void program_path_note(const char* argv0) { g_argv0 = argv0; }

// The regular-file test matters because access with X_OK also succeeds on a directory that may be
// searched.
static int is_executable_file(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

// `path` resolved to its real, absolute form in `out`.
static int resolved(const char* path, char* out, size_t cap) {
  char real[PATH_MAX];
  if (!is_executable_file(path) || !realpath(path, real) || strlen(real) >= cap) return 0;
  strcpy(out, real);
  return 1;
}

// The first absolute entry of PATH that holds an executable `name`.
static int through_path(const char* name, char* out, size_t cap) {
  const char* path = getenv("PATH");
  if (!path) return 0;
  size_t name_len = strlen(name);
  while (*path) {
    const char* colon = strchr(path, ':');
    size_t len = colon ? (size_t)(colon - path) : strlen(path);
    char candidate[PATH_MAX];
    // Empty and relative entries are passed over, as they depend on the current directory; the
    // strict bound leaves room for the NUL.
    if (len > 0 && path[0] == '/' && len + 1 + name_len < sizeof candidate) {
      memcpy(candidate, path, len);
      candidate[len] = '/';
      memcpy(candidate + len + 1, name, name_len + 1);
      if (resolved(candidate, out, cap)) return 1;
    }
    if (!colon) break;
    path = colon + 1;
  }
  return 0;
}

int program_path(char* out, size_t cap) {
  if (self_path(out, cap)) return 1;
  if (!g_argv0 || !g_argv0[0]) return 0;
  if (strchr(g_argv0, '/')) return resolved(g_argv0, out, cap);
  return through_path(g_argv0, out, cap);
}
