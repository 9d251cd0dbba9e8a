#include "index/paths.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "sys/path.h"

int index_file_path(char* out, size_t cap) {
  const char* own = getenv("VORLIX_INDEX");
  if (own && own[0]) {
    int w = snprintf(out, cap, "%s", own);
    return w >= 0 && (size_t)w < cap;
  }
  return path_copy_out(xdg_path("XDG_DATA_HOME", "/.local/share", "vorlix/index"), out, cap);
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
  return path_copy_out(xdg_path("XDG_CONFIG_HOME", "/.config", ("vorlix/" + std::string(name)).c_str()), out, cap);
}
