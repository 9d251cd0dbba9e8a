#ifndef VORLIX_SCREEN_TEXT_LOCALE_H
#define VORLIX_SCREEN_TEXT_LOCALE_H

// Takes the character type from the environment, as the terminal backend
// does, and says whether the locale writes UTF-8 (so that wcwidth knows
// its characters).
int text_locale_utf8(void);

#endif
