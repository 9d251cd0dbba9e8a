#include "tool/cli.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string_view>

#include "sys/dirs.h"
#include "sys/out_of_memory.h"
#include "sys/process.h"
#include "tool/complete.h"
#include "tool/context.h"
#include "tool/copyright.h"
#include "tool/directories.h"
#include "tool/engine.h"
#include "tool/forget_add.h"
#include "tool/glue_command.h"
#include "tool/lookup.h"
#include "tool/say.h"
#include "tool/scan.h"
#include "tool/standard_output.h"
#include "tool/startup_files.h"
#include "tool/visit.h"

// Each line within 80 columns.
static const char kUsage[] =
    "usage: vorlix [WORD...] NAME [/e]     go to the directory whose name contains\n"
    "                                      NAME (a to z in any case; /e: whose name\n"
    "                                      is NAME) below a path holding each WORD\n"
    "       vorlix DIR                     go to DIR as cd would, when it holds a /\n"
    "                                      or is . .. -\n"
    "       vorlix -- [WORD...] NAME [/e]  the same, for words that begin with / or -\n"
    "       vorlix /list [--scores] [WORD...] NAME [/e]\n"
    "                                      print the directories it could mean,\n"
    "                                      best first (--scores: each after its\n"
    "                                      use score)\n"
    "       vorlix /scan [--hidden] [--one-file-system] [--exclude PATTERN]...\n"
    "                    [--quiet] [--no-ignore] [DIR...]\n"
    "                                      index every directory at or below each\n"
    "                                      DIR (default: your home)\n"
    "       vorlix md DIR                  make DIR and add it to the index\n"
    "       vorlix rd DIR                  remove DIR and take it out of the index\n"
    "       vorlix /forget DIR...          take each DIR and all below it out of\n"
    "                                      the index, leaving the directories\n"
    "       vorlix /add DIR...|-           add directories to the index; - reads\n"
    "                                      them one a line from standard input\n"
    "       vorlix init SHELL [--jump] [--cmd NAME]\n"
    "                                      print the shell glue:\n"
    "                                      eval \"$(vorlix init bash)\"; SHELL:\n"
    "                                      bash, zsh, fish, sh, dash, ksh, mksh,\n"
    "                                      elvish, xonsh, tcsh\n"
    "       vorlix /init [SHELL] [--jump] [--cmd NAME]\n"
    "                                      load the glue from the shell's start-up\n"
    "                                      file (--cmd: the function named NAME;\n"
    "                                      --jump: go to the clear favourite at\n"
    "                                      once, NAMEi always lists)\n"
    "       vorlix /clear [SHELL]          take that line out of the start-up file\n"
    "       vorlix copyright               the copyright and the licence\n"
    "       vorlix help, -h, --help        this text\n"
    "       vorlix --version               the version\n";

static int is(const char* arg, const char* word) { return strcmp(arg, word) == 0; }

// Just these two spellings count, so a longer word such as /etc is not taken for the option.
static int is_exact_word(const char* arg) { return is(arg, "/e") || is(arg, "/E"); }

enum { LIST_PATHS = 1, LIST_SCORES = 2 };

// [WORD...] NAME [/e]. A word after the first that begins with / is taken
// for a mistyped /e, unless -- came first (`any_words`).
static int go_or_list(Context* cx, int list, char** args, int count, int any_words) {
  int exact = count >= 2 && is_exact_word(args[count - 1]);
  if (exact) count--;
  if (count < 1) return usage_error("a name is missing");
  for (int i = 1; i < count && !any_words; i++) {
    if (is_exact_word(args[i])) return usage_error("/e may only end the words, not be followed by %s", args[i + 1]);
    if (args[i][0] == '/') return usage_error("after a name only /e may follow, not %s", args[i]);
  }
  const char* name = args[count - 1];
  size_t words = (size_t)count - 1;
  return list ? command_list(cx, args, words, name, exact, list == LIST_SCORES)
              : command_go(cx, args, words, name, exact);
}

// /list [--scores] [--] [WORD...] NAME [/e]
static int list_words(Context* cx, char** args, int count) {
  int list = LIST_PATHS;
  if (count >= 1 && is(args[0], "--scores")) list = LIST_SCORES, args++, count--;
  if (count >= 1 && is(args[0], "--")) return go_or_list(cx, list, args + 1, count - 1, 1);
  return go_or_list(cx, list, args, count, 0);
}

static int md(Context* cx, char** args, int) { return command_md(cx, args[0]); }
static int rd(Context* cx, char** args, int) { return command_rd(cx, args[0]); }
static int init_startup(Context* cx, char** args, int count) {
  const char *shell, *cmd;
  int jump;
  int refused = glue_words("/init", args, count, &shell, &cmd, &jump);
  return refused ? refused : command_init_startup(cx, shell, cmd, jump);
}
static int clear_startup(Context* cx, char** args, int count) {
  return command_clear_startup(cx, count == 1 ? args[0] : NULL);
}
static int print_glue(Context*, char** args, int count) { return command_print_glue(args, count); }
static int copyright(Context*, char**, int) { return command_copyright(); }

// Standard output is checked once, when the run ends.
static int print(const char* text) {
  fputs(text, stdout);
  return STATUS_CHANGED;
}
static int help(Context*, char**, int) { return print(kUsage); }
static int version(Context*, char**, int) { return print("vorlix " VORLIX_VERSION "\n"); }

// A command word, the words it takes after it (counted after a leading --
// where `dashes` says so) and, where it counts them itself, kAnyCount.
enum { kAnyCount = -1 };
struct CommandWord {
  std::string_view word;
  int min_count, max_count;
  bool dashes;
  const char* takes;  // the usage error's words after the command's own
  int (*run)(Context* cx, char** args, int count);
};

static const CommandWord kCommandWords[] = {
    {"/scan", kAnyCount, kAnyCount, false, nullptr, command_scan},
    {"md", 1, 1, true, "takes one directory", md},
    {"rd", 1, 1, true, "takes one directory", rd},
    {"/list", kAnyCount, kAnyCount, false, nullptr, list_words},
    {"/forget", 1, kAnyCount, false, "takes directories", command_forget},
    {"/add", 1, kAnyCount, false, "takes directories, or - to read them", command_add},
    {"/init", kAnyCount, kAnyCount, false, nullptr, init_startup},
    {"/clear", 0, 1, false, "takes at most one shell name", clear_startup},
    {"init", kAnyCount, kAnyCount, false, nullptr, print_glue},
    {"copyright", 0, 0, false, "takes nothing", copyright},
    {"help", kAnyCount, kAnyCount, false, nullptr, help},
    {"-h", kAnyCount, kAnyCount, false, nullptr, help},
    {"--help", kAnyCount, kAnyCount, false, nullptr, help},
    {"--version", 0, 0, false, "takes nothing", version},
};

static const CommandWord* command_word(std::string_view word) {
  for (const CommandWord& c : kCommandWords)
    if (c.word == word) return &c;
  return nullptr;
}

static int run_command(Context* cx, const CommandWord& c, char** args, int count) {
  if (c.dashes && count >= 1 && is(args[0], "--")) args++, count--;
  if ((c.min_count != kAnyCount && count < c.min_count) || (c.max_count != kAnyCount && count > c.max_count))
    return usage_error("%.*s %s", (int)c.word.size(), c.word.data(), c.takes);
  return c.run(cx, args, count);
}

static int run_words(Context* cx, char** args, int count) {
  if (count == 0) return print(kUsage);
  if (is(args[0], "--")) return go_or_list(cx, 0, args + 1, count - 1, 1);
  if (const CommandWord* c = command_word(args[0])) return run_command(cx, *c, args + 1, count - 1);
  const char* a = args[0];
  if ((a[0] == '/' || a[0] == '-') && !is(a, "-") && !is_directory(a))
    return usage_error("unknown command %s", a);
  return go_or_list(cx, 0, args, count, 0);
}

static int run(int argc, char** argv) {
  Context cx;
  char** args = argv + 1;
  int count = argc > 0 ? argc - 1 : 0;
  // The glue says so first; the words after it are the user's.
  constexpr std::string_view kFromGlue = "--from-glue=";
  if (count > 0 && std::string_view(args[0]).substr(0, kFromGlue.size()) == kFromGlue) {
    cx.from_glue = 1;
    cx.shell = args[0] + kFromGlue.size();
    // tcsh opens no descriptor past 2: its glue captures standard output,
    // which becomes the destination's descriptor, and what would go there
    // goes to standard error, the user's terminal.
    if (strcmp(cx.shell, "tcsh") == 0 && (dup2(1, 3) != 3 || dup2(2, 1) != 1)) {
      say("cannot hand the directory to tcsh: %s", strerror(errno));
      return STATUS_NOTHING;
    }
    args++, count--;
    // The glue of `init SHELL --jump` says so next; its NAMEi, which always
    // lists, takes it back (--no-jump: the NAMEi of glue loaded before).
    if (count > 0 && is(args[0], "--jump")) cx.jump = 1, args++, count--;
    if (cx.jump && count > 0 && is(args[0], "--always-list")) cx.jump = 0, cx.always_list = 1, args++, count--;
    else if (cx.jump && count > 0 && is(args[0], "--no-jump")) cx.jump = 0, args++, count--;
    // NAMEi alone lists every directory, as '*' does.
    static char every[] = "*";
    static char* every_args[] = {every};
    if (cx.always_list && count == 0) args = every_args, count = 1;
  } else if (count > 0 && is(args[0], "--visit")) {
    return command_visit(&cx);
  } else if (count > 0 && is(args[0], "--complete")) {
    OfferStyle plain = {0, ""};
    return command_complete(&cx, &plain, args + 1, count - 1);
  } else if (count > 1 && is(args[0], "--complete=bash")) {
    // bash's glue names the part of the word it keeps apart, then the words.
    OfferStyle bash = {1, args[1]};
    return command_complete(&cx, &bash, args + 2, count - 2);
  }
  return run_words(&cx, args, count);
}

int vorlix_main(int argc, char** argv) {
  out_of_memory_handler_install();
  // A file size limit (ulimit -f) then fails the write with EFBIG, which
  // the edit meets as it meets a full disk, rather than killing the process
  // mid-write; the detached rebuild inherits this across its fork.
  signal(SIGXFSZ, SIG_IGN);
  self_path_note(argc > 0 ? argv[0] : NULL);
  standard_output_watch();
  int status = run(argc, argv);
  // Every write to standard output lands in its buffer; whether one failed
  // (a full disk, a closed pipe) shows here, once, for all of them.
  int reason = 0;
  if (standard_output_done(&reason)) return status;
  say("cannot write to standard output%s%s", reason ? ": " : "", reason ? strerror(reason) : "");
  return STATUS_NOTHING;
}
