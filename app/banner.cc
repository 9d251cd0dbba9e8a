/*
 * Prints the usage screen on standard output, headed by a line built from kTitle; it takes no
 * input and returns nothing, so choosing when to show it is left to the caller.
 */
#include <stdio.h>

#include "app/banner.h"
#include "chooser/chooser.h"

void copyright(void) {
  // printf is needed for the %s and must bring its own newline, while the puts calls below add
  // theirs.
  printf("%s for OS/2 2.x written in 1993 by the vorlix authors\n", kTitle);
  puts("Usage: vorlix /scan [list]..to scan all your drives or only the listed drives");
  puts("       vorlix <dir> [/e]....to change to <dir> (/e for exactly matching names)");
  puts("       vorlix md <dir>......to create <dir> and update the index-file");
  puts("       vorlix rd <dir>......to remove <dir> and update the index-file");
  puts("       vorlix /init.........to change the VORLIX entries in OS2.INI");
  // With the newline puts adds, the one in the string leaves a blank line after the usage block.
  puts("       vorlix /clear........to remove the VORLIX entries of OS2.INI\n");
  puts("This program is free software under the MIT License: you may use, copy,");
  puts("modify, merge, publish, distribute, sublicense and sell copies of it,");
  puts("provided the copyright notice and this permission notice are kept in");
  puts("them. It comes with NO WARRANTY; the file LICENSE has the whole text.\n");
  puts("Copyright (c) 2026 the vorlix authors");
  puts("The manual pages: man vorlixcmp, man vorlix");
  puts("The tool that keeps the index and loads the shell glue: vorlix --help");
  puts("The version: vorlix --version");
  puts("The licence, as the tool prints it: vorlix copyright\n\n");
}
