// The vorlix command line: which command a run makes.
#ifndef VORLIX_TOOL_CLI_H
#define VORLIX_TOOL_CLI_H

// Runs the command the arguments name and returns the exit status.
int vorlix_main(int argc, char** argv);

#endif
