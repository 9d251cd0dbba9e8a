// The monotonic clock, for progress reports and rates.
#ifndef VORLIX_SYS_CLOCK_H
#define VORLIX_SYS_CLOCK_H

// Nanoseconds since some fixed moment; never goes back.
long long clock_ns(void);

#endif
