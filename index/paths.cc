#include "index/paths.h"

#include <stdio.h>
#include <stdlib.h>

#include "sys/path.h"

int index_file_path(char* out, size_t cap) {
  const char* own = getenv("VORLIX_INDEX");
  if (own && own[0]) {
    int w = snprintf(out, cap, "%s", own);
    return w >= 0 && (size_t)w < cap;
  }
  return xdg_path("XDG_DATA_HOME", "/.local/share", "vorlix/index", out, cap);
}

int visits_file_path(const char* index_path, char* out, size_t cap) {
  int w = snprintf(out, cap, "%s.visits", index_path);
  return w >= 0 && (size_t)w < cap;
}

int uses_file_path(const char* index_path, char* out, size_t cap) {
  int w = snprintf(out, cap, "%s.uses", index_path);
  return w >= 0 && (size_t)w < cap;
}

int config_file_path(const char* name, char* out, size_t cap) {
  char tail[SYS_PATH_MAX];
  int w = snprintf(tail, sizeof tail, "vorlix/%s", name);
  if (w < 0 || (size_t)w >= sizeof tail) return 0;
  return xdg_path("XDG_CONFIG_HOME", "/.config", tail, out, cap);
}
