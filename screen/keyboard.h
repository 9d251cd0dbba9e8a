// The raw keyboard read.
#ifndef VORLIX_SCREEN_KEYBOARD_H
#define VORLIX_SCREEN_KEYBOARD_H

// One PC key code per call: a character code, or 0 and then a scan code.
// Shows the grid on the terminal before it waits. A terminal that has gone
// away reads as Esc.
int _read_kbd(int echo, int wait, int sig);

// What _read_kbd gives, once screen_report_resizes(1) asked for it, when
// the terminal has changed size: no key, a cue to lay the window out again.
enum { SCREEN_RESIZED = -2 };
void screen_report_resizes(int on);

#endif
