#include "index/paths.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Writes base + tail into out; 0 when it does not fit. Trailing slashes of
// base go so that messages show one slash between the parts.
static int join(char* out, size_t cap, const char* base, const char* tail) {
  size_t n = strlen(base);
  while (n > 0 && base[n - 1] == '/') n--;
  int w = snprintf(out, cap, "%.*s%s", (int)n, base, tail);
  return w >= 0 && (size_t)w < cap;
}

// An XDG base directory when it is set and absolute, else $HOME + fallback.
static int xdg_path(const char* xdg_var, const char* fallback, const char* tail, char* out,
                    size_t cap) {
  const char* xdg = getenv(xdg_var);
  if (xdg && xdg[0] == '/') return join(out, cap, xdg, tail);
  const char* home = getenv("HOME");
  if (!home || !home[0]) return 0;
  char base[4096];
  if (!join(base, sizeof base, home, fallback)) return 0;
  return join(out, cap, base, tail);
}

int index_file_path(char* out, size_t cap) {
  const char* own = getenv("VORLIX_INDEX");
  if (own && own[0]) {
    int w = snprintf(out, cap, "%s", own);
    return w >= 0 && (size_t)w < cap;
  }
  return xdg_path("XDG_DATA_HOME", "/.local/share", "/vorlix/index", out, cap);
}

int visits_file_path(const char* index_path, char* out, size_t cap) {
  int w = snprintf(out, cap, "%s.visits", index_path);
  return w >= 0 && (size_t)w < cap;
}

int config_file_path(const char* name, char* out, size_t cap) {
  char tail[4096];
  int w = snprintf(tail, sizeof tail, "/vorlix/%s", name);
  if (w < 0 || (size_t)w >= sizeof tail) return 0;
  return xdg_path("XDG_CONFIG_HOME", "/.config", tail, out, cap);
}
