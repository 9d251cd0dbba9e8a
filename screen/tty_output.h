// Writing to the terminal, opened without blocking so that a terminal that
// takes no output cannot hold off a signal.
#ifndef VORLIX_SCREEN_TTY_OUTPUT_H
#define VORLIX_SCREEN_TTY_OUTPUT_H

#include <stddef.h>

// Writes everything, waiting for room with the blocked signals let in.
// Gives up once an ending signal is noted or the terminal fails; 1 when
// everything was written.
int tty_output_all(int fd, const char* data, size_t len);

// What can be written at once, without waiting: the way out after an
// ending signal.
void tty_output_now(int fd, const char* data, size_t len);

#endif
