#include "tool/cli.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "tool/complete.h"
#include "tool/context.h"
#include "tool/copyright.h"
#include "tool/directories.h"
#include "tool/glue_command.h"
#include "tool/lookup.h"
#include "tool/scan.h"
#include "tool/startup_files.h"
#include "tool/usage.h"
#include "tool/version.h"
#include "tool/visit.h"

static int is(const char* arg, const char* word) { return strcmp(arg, word) == 0; }

static int is_directory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// NAME [/e]: the only words after a name.
static int go_or_list(Context* cx, int list, char** args, int count) {
  if (count < 1) return usage_error("%sa name is missing", NULL);
  if (count > 2) return usage_error("too many arguments after %s", args[0]);
  int exact = 0;
  if (count == 2) {
    if (!is(args[1], "/e") && !is(args[1], "/E"))
      return usage_error("after a name only /e may follow, not %s", args[1]);
    exact = 1;
  }
  return list ? command_list(cx, args[0], exact) : command_go(cx, args[0], exact);
}

static int one_directory(Context* cx, const char* command, char** args, int count) {
  if (count >= 1 && is(args[0], "--")) args++, count--;
  if (count != 1) return usage_error("%s takes one directory", command);
  return is(command, "md") ? command_md(cx, args[0]) : command_rd(cx, args[0]);
}

static int optional_shell(Context* cx, const char* command, char** args, int count) {
  if (is(command, "/init")) {
    const char *shell, *cmd;
    int refused = glue_words(command, args, count, &shell, &cmd);
    return refused ? refused : command_init_startup(cx, shell, cmd);
  }
  if (count > 1) return usage_error("%s takes at most one shell name", command);
  return command_clear_startup(cx, count == 1 ? args[0] : NULL);
}

static int command_word(Context* cx, const char* word, char** rest, int count, int* status) {
  if (is(word, "/scan")) *status = command_scan(cx, rest, count);
  else if (is(word, "md") || is(word, "rd")) *status = one_directory(cx, word, rest, count);
  else if (is(word, "/list")) *status = go_or_list(cx, 1, rest, count);
  else if (is(word, "/init") || is(word, "/clear")) *status = optional_shell(cx, word, rest, count);
  else if (is(word, "init")) *status = command_print_glue(rest, count);
  else if (is(word, "copyright")) *status = count ? usage_error("%scopyright takes nothing", NULL) : command_copyright();
  else if (is(word, "help") || is(word, "-h") || is(word, "--help")) usage_print(stdout), *status = 0;
  else if (is(word, "--version")) printf("vorlix %s\n", kVersion), *status = 0;
  else return 0;
  return 1;
}

static int run_words(Context* cx, char** args, int count) {
  if (count == 0) {
    usage_print(stdout);
    return STATUS_CHANGED;
  }
  if (is(args[0], "--")) return go_or_list(cx, 0, args + 1, count - 1);
  int status;
  if (command_word(cx, args[0], args + 1, count - 1, &status)) return status;
  const char* a = args[0];
  if ((a[0] == '/' || a[0] == '-') && !is(a, "-") && !is_directory(a))
    return usage_error("unknown command %s", a);
  return go_or_list(cx, 0, args, count);
}

int vorlix_main(int argc, char** argv) {
  Context cx;
  memset(&cx, 0, sizeof cx);
  char** args = argv + 1;
  int count = argc > 0 ? argc - 1 : 0;
  // The glue says so first; the words after it are the user's.
  if (count > 0 && strncmp(args[0], "--from-glue=", 12) == 0) {
    cx.from_glue = 1;
    cx.shell = args[0] + 12;
    args++, count--;
  } else if (count > 0 && is(args[0], "--visit")) {
    return command_visit(&cx);
  } else if (count > 0 && is(args[0], "--complete")) {
    return command_complete(&cx, args + 1, count - 1);
  }
  return run_words(&cx, args, count);
}
