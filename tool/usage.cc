/*
 * Prints the command summary and turns a wrong call into a message, that summary and an exit
 * status. usage_print takes the stream as a parameter, so the same text can serve as requested
 * help or as part of an error.
 */
#include "tool/usage.h"

#include "tool/context.h"
#include "tool/say.h"

void usage_print(FILE* out) {
  fputs(
      "usage: vorlix NAME [/e]               go to the directory whose name contains NAME\n"
      "                                      (a to z in any case; /e: whose name is NAME)\n"
      "       vorlix DIR                     go to DIR as cd would, when it holds a / or is . .. -\n"
      "       vorlix -- NAME [/e]            the same, for a NAME that begins with / or -\n"
      "       vorlix /list NAME [/e]         print the directories NAME could mean, best first\n"
      "       vorlix /scan [--hidden] [--one-file-system] [--exclude PATTERN]... [DIR...]\n"
      "                                      index every directory at or below each DIR\n"
      "                                      (default: your home)\n"
      "       vorlix md DIR                  make DIR and add it to the index\n"
      "       vorlix rd DIR                  remove DIR and take it out of the index\n"
      "       vorlix init SHELL              print the shell glue: eval \"$(vorlix init bash)\"\n"
      "                                      (bash, zsh, fish; sh: dash, ksh, mksh)\n"
      "       vorlix /init [SHELL]           load the glue from the shell's start-up file\n"
      "         (either with --cmd NAME)     the function named NAME in place of vorlix\n"
      "       vorlix /clear [SHELL]          take that line out of the start-up file again\n"
      "       vorlix copyright               the banner\n"
      "       vorlix help, -h, --help        this text\n"
      "       vorlix --version               the version\n",
      out);
}

// `fmt` may hold at most one %s, filled from `arg` by way of shown(); a NULL `arg` becomes an
// empty string. The summary goes to stderr because a shell may be evaluating stdout, as in eval
// "$(vorlix init bash)". Returning the status lets a caller report and set its result in one step.
int usage_error(const char* fmt, const char* arg) {
  say(fmt, arg ? shown(arg) : "");
  usage_print(stderr);
  return STATUS_USAGE;
}
