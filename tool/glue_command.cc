/*
 * Prints the shell glue for init and holds the argument and name checks that go with it. Words are
 * parsed first, then the shell is looked up, then the function name is checked against that
 * shell's rules, and only then is the program's path found and the text expanded to standard
 * output. Each check hands back 0 or a usage error's status, which callers pass straight on, so
 * nothing is printed once one has refused.
 */
#include "tool/glue_command.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <string_view>

#include "shell/glue.h"
#include "shell/string_file.h"
#include "sys/path.h"
#include "sys/process.h"
#include "tool/context.h"
#include "tool/say.h"

// *shell and *cmd point into `args` or at the default, with no copy made, so `args` must outlive
// them. A word that is neither --jump nor --cmd counts as the shell name, even one such as --foo.
int glue_words(const char* command, char** args, int count, const char** shell, const char** cmd,
               int* jump) {
  *shell = NULL;
  *cmd = GLUE_DEFAULT_COMMAND;
  *jump = 0;
  int named = 0;
  for (int i = 0; i < count; i++) {
    if (strcmp(args[i], "--jump") == 0) {
      if ((*jump)++) return usage_error("--jump is given once");
    } else if (strcmp(args[i], "--cmd") == 0) {
      if (named++) return usage_error("--cmd is given once");
      // The word after --cmd is taken whatever it is, so "--cmd --jump" asks for a function named
      // --jump and leaves *jump at 0.
      if (i + 1 == count) return usage_error("--cmd needs the name of the function");
      *cmd = args[++i];
    } else if (*shell) {
      return strcmp(command, "init") == 0 ? usage_error("init takes one shell name: " GLUE_SHELLS)
                                           : usage_error("/init takes at most one shell name");
    } else {
      *shell = args[i];
    }
  }
  return 0;
}

int glue_name_refused(const ShellGlue* g, const char* cmd) {
  switch (glue_name_check(g, cmd)) {
    case GLUE_NAME_OK:
      return 0;
    case GLUE_NAME_NOT_PLAIN:
      return usage_error(g->dash_in_names
                             ? "--cmd %s: a name is letters, digits, _ and -, "
                               "not first a digit or -"
                             : "--cmd %s: a name is letters, digits and _, not first a digit",
                         cmd);
    case GLUE_NAME_OURS:
      return usage_error("--cmd %s: the glue keeps that name for itself", cmd);
    case GLUE_NAME_COMPLETION:
      // The first format uses only `cmd`; printf-style formatting ignores the g->name left over.
      return usage_error(cmd[0] == '_' ? "--cmd %s: names starting with _ are the completion functions' own"
                                       : "--cmd %s: %s's completion system has a function of that name",
                         cmd, g->name);
    case GLUE_NAME_RESERVED:
      break;
  }
  return usage_error("--cmd %s: %s has a builtin or keyword of that name", cmd, g->name);
}

// With `cmd` "z" and `jump` set, both "z" and "zi" must pass; without `jump`, "zi" is never looked
// at.
int glue_jump_name_refused(const ShellGlue* g, const char* cmd, int jump) {
  int refused = glue_name_refused(g, cmd);
  if (refused || !jump) return refused;
  // --jump defines NAMEi too, which must be a name the shell lets us take.
  std::string listing = std::string(cmd) + "i";
  if (glue_name_check(g, listing.c_str()) == GLUE_NAME_OK) return 0;
  return usage_error("--jump --cmd %s: the function that always lists would be %s, which %s keeps for itself",
                     cmd, listing.c_str(), g->name);
}

int no_glue_for(const char* shell) {
  return usage_error("there is no glue for %s; these shells have one: " GLUE_SHELLS, shell);
}

std::string glue_program_path() {
  std::string self = self_path();
  if (!self.empty()) return self;
  say("cannot tell where this program is");
  return std::string();
}

int command_print_glue(char** args, int count) {
  const char *shell, *cmd;
  int jump;
  int refused = glue_words("init", args, count, &shell, &cmd, &jump);
  if (refused) return refused;
  if (!shell) return usage_error("init takes one shell name: " GLUE_SHELLS);
  const ShellGlue* g = glue_for(shell);
  if (!g) return no_glue_for(shell);
  if ((refused = glue_jump_name_refused(g, cmd, jump))) return refused;
  std::string self = glue_program_path();
  if (self.empty()) return STATUS_NOTHING;
  // Standard output is checked once, as the run ends.
  if (!g->code_only) {
    glue_expand(stdout, g, g->text, self.c_str(), cmd, jump);
    return STATUS_CHANGED;
  }
  // Without the comment lines, once the parts they mark are taken out.
  StringFile f;
  // The expansion goes to memory first because the filter below needs whole lines.
  if (f.get()) glue_expand(f.get(), g, g->text, self.c_str(), cmd, jump);
  std::string text;
  if (!f.finish(&text)) {
    say("out of memory");
    return STATUS_NOTHING;
  }
  // Drops blank lines and those whose first character after spaces and tabs is #. "  # note" goes,
  // while "x=1 # note" is written whole.
  for (std::string_view rest(text); !rest.empty();) {
    size_t end = rest.find('\n');
    // `end` counts the newline in; a last line without one runs to the end of the text.
    end = end == std::string_view::npos ? rest.size() : end + 1;
    std::string_view line = rest.substr(0, end);
    size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] != '#' && line[first] != '\n')
      fwrite(line.data(), 1, line.size(), stdout);
    rest.remove_prefix(end);
  }
  return STATUS_CHANGED;
}
