#include "sys/memory.h"

#include <stdlib.h>

int memory_available(size_t bytes) {
  void* p = malloc(bytes ? bytes : 1);
  // The pointer escapes, so that the compiler cannot drop the allocation as
  // one whose result nobody uses.
  __asm__ volatile("" : : "g"(p) : "memory");
  int ok = p != NULL;
  free(p);
  return ok;
}
