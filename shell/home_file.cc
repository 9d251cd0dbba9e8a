#include "shell/home_file.h"

#include <stdio.h>
#include <stdlib.h>

int home_file(char* out, size_t cap, const char* var, const char* home_sub, const char* name) {
  const char* base = var ? getenv(var) : NULL;
  int n;
  if (base && base[0] == '/') {
    n = snprintf(out, cap, "%s/%s", base, name);
  } else {
    const char* home = getenv("HOME");
    if (!home || home[0] != '/') return 0;
    n = snprintf(out, cap, "%s%s/%s", home, home_sub, name);
  }
  return n > 0 && (size_t)n < cap;
}
