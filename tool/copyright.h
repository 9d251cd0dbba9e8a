#ifndef VORLIX_TOOL_COPYRIGHT_H
#define VORLIX_TOOL_COPYRIGHT_H

// Prints the version, the project's copyright and licence. Returns the exit status.
int command_copyright(void);

#endif
