/*
 * Prints the whole banner, from the title and usage to the contact lines, on standard output in
 * one fixed sequence. Only the title is filled in, from kTitle, which arrives through
 * chooser/chooser.h; the rest is literal text.
 */
#include <stdio.h>

#include "app/banner.h"
#include "chooser/chooser.h"

void copyright(void) {
  printf("%s for OS/2 2.x written in 1993 by Mara Vollrath\n", kTitle);
  puts("Usage: vorlix /scan [list]..to scan all your drives or only the listed drives");
  puts("       vorlix <dir> [/e]....to change to <dir> (/e for exactly matching names)");
  puts("       vorlix md <dir>......to create <dir> and update the index-file");
  puts("       vorlix rd <dir>......to remove <dir> and update the index-file");
  puts("       vorlix /init.........to change the VORLIX entries in OS2.INI");
  // puts ends the line itself, so a \n inside the string leaves a blank line, and the \n\n in the
  // last call leaves two.
  puts("       vorlix /clear........to remove the VORLIX entries of OS2.INI\n");
  puts("This program is free software: you may copy it and pass it on,");
  puts("provided that it stays unchanged and nothing is charged for it.");
  puts("It comes without any warranty; you use it at your own risk.");
  puts("Ideas, praise and bug reports are welcome at the address below.\n");
  puts("Mara Vollrath");
  puts("Lindenweg 12");
  puts("79098 Freiburg");
  puts("Germany");
  puts("e-mail: mara.vollrath@example.org\n\n");
}
