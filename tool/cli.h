// The vorlix command line: which command a run makes.
#ifndef VORLIX_TOOL_CLI_H
#define VORLIX_TOOL_CLI_H

// Runs the command the arguments name and returns the exit status. What
// went to standard output is flushed and checked before it returns.
int vorlix_main(int argc, char** argv);

#endif
