/*
 * Resolves the running executable through /proc/self/exe, treating a possibly truncated path as
 * unknown.
 */
#include "tool/self.h"

#include <unistd.h>

int self_path(char* out, size_t cap) {
  ssize_t n = readlink("/proc/self/exe", out, cap - 1);
  if (n <= 0 || (size_t)n >= cap - 1) return 0;
  out[n] = '\0';
  return out[0] == '/';
}
