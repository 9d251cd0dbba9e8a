// The vorlix command line: which command a run makes, and what is said
// when the words fit none.
#ifndef VORLIX_TOOL_CLI_H
#define VORLIX_TOOL_CLI_H

// Runs the command the arguments name and returns the exit status. What
// went to standard output is flushed and checked before it returns.
int vorlix_main(int argc, char** argv);

// Says what was wrong (printf-like), then where to read on, on standard error;
// returns STATUS_USAGE.
int usage_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

#endif
