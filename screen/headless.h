// A terminal for tests: fixed size, scripted keys, no device touched.
#ifndef VORLIX_SCREEN_HEADLESS_H
#define VORLIX_SCREEN_HEADLESS_H

// Makes the next wm_init use a cols x rows screen whose key reads return
// `keys` in order (PC codes, 0 then the scan code for extended keys) and
// Esc once they run out. `open_failure`, when not NULL, makes taking the
// terminal fail with that reason.
void screen_use_headless(int cols, int rows, const int* keys, int count, const char* open_failure);
// Back to the real terminal.
void screen_use_terminal(void);

int headless_keys_read(void);
int headless_terminal_held(void);

#endif
