#ifndef VORLIX_SCREEN_COLOUR_CHOICE_H
#define VORLIX_SCREEN_COLOUR_CHOICE_H

// With 1, terminals are described as having no colours, so that frames
// take the monochrome path; set before the window opens.
void screen_set_monochrome(int on);
int screen_monochrome(void);

#endif
