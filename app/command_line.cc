#include "app/command_line.h"

#include <string.h>

#include "app/banner.h"
#include "app/run.h"

// Command words count only as whole, case-sensitive arguments.
static int is_word(const char* arg, const char* word) { return strcmp(arg, word) == 0; }

static int three_arguments(char** a) {
  // The * cases come before the plain /E cases; otherwise "* /E" would look for * as an exact
  // name.
  if (is_word(a[2], "*") && is_word(a[3], "/E")) return myc_w_scroll(a[1], "*", 0);
  if (is_word(a[2], "/E") && is_word(a[3], "*")) return myc_w_scroll(a[1], "*", 0);
  if (is_word(a[3], "/E")) return myc_w_scroll(a[1], a[2], 1);
  if (is_word(a[2], "/E")) return myc_w_scroll(a[1], a[3], 1);
  return 0;
}

int run_command_line(int argc, char** argv) {
  if (argc == 2 && is_word(argv[1], "copyright")) {
    copyright();
    return 1;
  }
  if (argc == 4) return three_arguments(argv);
  if (argc == 3) return myc_w_scroll(argv[1], argv[2], 0);
  return 0;
}
