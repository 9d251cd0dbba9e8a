/*
 * Defines the version string; the header's extern gives this const external linkage.
 */
#include "tool/version.h"

const char kVersion[] = VORLIX_VERSION;
