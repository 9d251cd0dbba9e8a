#ifndef VORLIX_SCREEN_CP437_H
#define VORLIX_SCREEN_CP437_H

// The Unicode character that shows code page 437 byte `b` as a PC screen
// does, control bytes included (0x00 shows as a blank).
unsigned cp437_to_unicode(unsigned char b);

#endif
