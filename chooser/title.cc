/*
 * Defines the title text that chooser_setup may pass to wm_border.
 */
#include "chooser/chooser.h"

const char kTitle[] = "Vorlix v2.31";
