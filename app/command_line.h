#ifndef VORLIX_APP_COMMAND_LINE_H
#define VORLIX_APP_COMMAND_LINE_H

// Chooses what the process does from its arguments and returns the exit
// status: 1 when the banner was written or a run was made, 0 when nothing
// was done.
int run_command_line(int argc, char** argv);

#endif
