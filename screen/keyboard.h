// The raw keyboard read.
#ifndef VORLIX_SCREEN_KEYBOARD_H
#define VORLIX_SCREEN_KEYBOARD_H

// One PC key code per call: a character code, or 0 and then a scan code.
// Shows the grid on the terminal before it waits. A terminal that has gone
// away reads as Esc.
int _read_kbd(int echo, int wait, int sig);

#endif
