#include "shell/home_file.h"

#include "sys/path.h"

bool home_file(std::string* out, const char* var, const char* home_sub, const char* name) {
  *out = xdg_path(var, home_sub, name);
  // A path the system could not open counts as none, as before.
  return !out->empty() && out->size() < SYS_PATH_MAX;
}
