#include "tool/copyright.h"

#include <stdio.h>

#include "tool/context.h"
#include "tool/licence.h"

int command_copyright(void) {
  // Standard output is checked once, when the run ends.
  fputs("vorlix " VORLIX_VERSION "\n\n", stdout);
  fputs(kLicence, stdout);
  fputs("\nThe engine's own banner, part of its output: vorlixcmp copyright\n", stdout);
  return STATUS_CHANGED;
}
