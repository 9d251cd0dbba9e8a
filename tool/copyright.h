#ifndef VORLIX_TOOL_COPYRIGHT_H
#define VORLIX_TOOL_COPYRIGHT_H

// Shows the engine's banner (vorlixcmp copyright). Returns the exit status.
int command_copyright(void);

#endif
