#ifndef VORLIX_APP_BANNER_H
#define VORLIX_APP_BANNER_H

// Writes the title line and the usage screen on standard output.
void copyright(void);

#endif
