#include "sys/dirs.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

void path_dir(const char* path, char* out) {
  const char* slash = strrchr(path, '/');
  if (!slash) {
    strcpy(out, ".");
    return;
  }
  size_t n = slash == path ? 1 : (size_t)(slash - path);
  memcpy(out, path, n);
  out[n] = '\0';
}

int make_dirs(char* dir) {
  struct stat st;
  if (stat(dir, &st) == 0) return S_ISDIR(st.st_mode) ? 1 : (errno = ENOTDIR, 0);
  if (errno != ENOENT) return 0;
  for (char* p = dir + 1; *p; p++) {
    if (*p != '/') continue;
    *p = '\0';
    int r = mkdir(dir, 0700);
    *p = '/';
    if (r != 0 && errno != EEXIST) return 0;
  }
  return mkdir(dir, 0700) == 0 || errno == EEXIST;
}
