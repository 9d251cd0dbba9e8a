#include "sys/seams.h"

// Constant-initialised: set before any code of a test or the program runs.
Seams g_seams;
