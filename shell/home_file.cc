#include "shell/home_file.h"

#include "sys/path.h"

int home_file(char* out, size_t cap, const char* var, const char* home_sub, const char* name) {
  return path_copy_out(xdg_path(var, home_sub, name), out, cap);
}
