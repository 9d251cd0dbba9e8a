/*
 * Folds the monotonic clock's seconds and nanoseconds into one number: 2 s and 5 ns give
 * 2000000005.
 */
#include "sys/clock.h"

#include <time.h>

long long clock_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}
