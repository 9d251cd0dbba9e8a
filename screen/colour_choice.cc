/*
 * Holds one process-wide flag, off at start, kept as 0 or 1.
 */
#include "screen/colour_choice.h"

static int g_monochrome;

void screen_set_monochrome(int on) { g_monochrome = on != 0; }
int screen_monochrome(void) { return g_monochrome; }
