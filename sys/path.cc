/*
 * Splits a path at its last slash and builds a file's path from an environment variable or HOME,
 * writing into the caller's buffers.
 */
#include "sys/path.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void path_dir(const char* path, char* out) {
  const char* slash = strrchr(path, '/');
  if (!slash) {
    strcpy(out, ".");
    return;
  }
  // A slash at index 0 is kept: "/a" gives "/", while "/a/b" gives "/a".
  size_t n = slash == path ? 1 : (size_t)(slash - path);
  memcpy(out, path, n);
  out[n] = '\0';
}

int xdg_path(const char* var, const char* home_sub, const char* name, char* out, size_t cap) {
  const char* base = var ? getenv(var) : NULL;
  const char* sub = "";
  if (!base || base[0] != '/') {
    base = getenv("HOME");
    sub = home_sub;
    if (!base || base[0] != '/') return 0;
  }
  // A BASE of "/" shrinks to length 0; the format's own slash still makes the result absolute.
  size_t n = strlen(base);
  while (n > 0 && base[n - 1] == '/') n--;
  int w = snprintf(out, cap, "%.*s%s/%s", (int)n, base, sub, name);
  return w >= 0 && (size_t)w < cap;
}
