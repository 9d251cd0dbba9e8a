/*
 * Builds the paths of the program's files from the environment or from the index's path, giving an
 * empty string for one of SYS_PATH_MAX bytes or more.
 */
#include "index/paths.h"

#include <stdlib.h>

#include "sys/path.h"

namespace {

// Nothing longer than a path may be is named: no call could open it.
std::string fitting(std::string path) { return path.size() < SYS_PATH_MAX ? path : std::string(); }

}  // namespace

std::string index_file_path() {
  const char* own = getenv("VORLIX_INDEX");
  if (own && own[0]) return fitting(own);
  return fitting(xdg_path("XDG_DATA_HOME", "/.local/share", "vorlix/index"));
}

// Tests the variables in index_file_path's order but not the length: an overlong VORLIX_INDEX is
// still returned here, though the path itself comes out empty.
const char* index_path_variable() {
  const char* own = getenv("VORLIX_INDEX");
  if (own && own[0]) return "VORLIX_INDEX";
  const char* data = getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return "XDG_DATA_HOME";
  const char* home = getenv("HOME");
  return home && home[0] == '/' ? "HOME" : NULL;
}

std::string visits_file_path(const std::string& index_path) { return fitting(index_path + ".visits"); }

std::string uses_file_path(const std::string& index_path) { return fitting(index_path + ".uses"); }

std::string config_file_path(const char* name) {
  return fitting(xdg_path("XDG_CONFIG_HOME", "/.config", ("vorlix/" + std::string(name)).c_str()));
}
