// Standard output, watched: stdio's error mark keeps only that a write
// failed, and a buffer that failed is dropped, so a check at the end of the
// run could not say why. Writes go to fd 1 through a stream that keeps the
// reason of the first failure.
#ifndef VORLIX_TOOL_STANDARD_OUTPUT_H
#define VORLIX_TOOL_STANDARD_OUTPUT_H

// Puts the watched stream in stdout's place; stdout stays as it was when
// no stream can be made.
void standard_output_watch(void);

// Flushes standard output: 1 when everything written reached fd 1, else 0
// with *reason the errno value of the first write that failed.
int standard_output_done(int* reason);

#endif
