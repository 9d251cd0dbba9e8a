/*
 * Splits and builds paths as text, reading the environment but never the disk, so links and ".."
 * stay unresolved.
 */
#include "sys/path.h"

#include <stdlib.h>
#include <string.h>

std::string path_dir(const char* path) {
  const char* slash = strrchr(path, '/');
  if (!slash) return ".";
  return std::string(path, slash == path ? 1 : (size_t)(slash - path));
}

std::string_view path_name(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string xdg_path(const char* var, const char* home_sub, const char* name) {
  const char* base = var ? getenv(var) : NULL;
  const char* sub = "";
  if (!base || base[0] != '/') {
    base = getenv("HOME");
    sub = home_sub;
    if (!base || base[0] != '/') return std::string();
  }
  // A $var of "/" shrinks to nothing, and the slash added below still gives "/name".
  size_t n = strlen(base);
  while (n > 0 && base[n - 1] == '/') n--;
  return std::string(base, n) + sub + "/" + name;
}

int path_copy_out(const std::string& path, char* out, size_t cap) {
  // The NUL needs room too: with cap 4, "/ab" fits, "/abc" does not.
  if (path.empty() || path.size() >= cap) return 0;
  memcpy(out, path.c_str(), path.size() + 1);
  return 1;
}
