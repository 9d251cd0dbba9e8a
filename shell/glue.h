// The lines each shell loads: the vorlix function, completion and the
// visits hook, naming the program by its absolute path.
#ifndef VORLIX_SHELL_GLUE_H
#define VORLIX_SHELL_GLUE_H

#include <stdio.h>

#include <string>
#include <string_view>

// A shell's glue, printed with the program's path quoted for that shell.
struct ShellGlue {
  const char* name;  // bash, zsh, fish, sh, ksh, mksh
  const char* text;  // shell/vorlix.SHELL, with @VORLIX@ where the path goes
  void (*quote)(FILE* out, const char* path);
  // The start-up file's path under HOME (and the variables that move it).
  bool (*startup_file)(std::string* out);
  // The line the start-up file gets, with @VORLIX@ for the quoted path and
  // @CMD_OPTION@ for init's --cmd NAME when one is given. An if, so that
  // once the program is gone the line leaves status 0 for the first prompt
  // (a guard joined by && left 1). The marker finds it, in either form.
  const char* load_line;
  // The shell's builtins and keywords, which no function of ours may take.
  const char* const* reserved;
  // Whether a function's name may hold a - (dash takes only letters,
  // digits and _).
  int dash_in_names;
  // A second file and the line it gets where the start-up file is read only
  // through a variable a login sets (dash's ENV), else NULL. /init writes
  // it only while the environment does not set that variable; /clear
  // always takes the line out.
  bool (*profile_file)(std::string* out);
  const char* profile_line;
  // Functions of the shell's own completion system that a function of
  // ours would replace (zsh's compdef, compinit, ...), or NULL.
  const char* const* completion_functions;
  // The line that loads the glue, typed at a prompt of this shell.
  const char* typed_line;
  // The file through which the shell loads the function of the program at
  // `program` by itself (fish's vendor functions), or empty; NULL where
  // a shell never does.
  std::string (*loads_by_itself)(const char* program);
  // init prints the code without its comment lines: the shell's eval reads
  // the text as one line, where a comment would take the rest (tcsh).
  int code_only;
};

extern const ShellGlue kBashGlue;
extern const ShellGlue kZshGlue;
extern const ShellGlue kFishGlue;
// dash (also as sh), ksh93 and mksh.
extern const ShellGlue kShGlue;
extern const ShellGlue kKshGlue;
extern const ShellGlue kMkshGlue;
extern const ShellGlue kElvishGlue;
extern const ShellGlue kXonshGlue;
extern const ShellGlue kTcshGlue;

// The shells with glue, as init and /init take their names, for messages
// (ksh93 is taken too, as ksh).
#define GLUE_SHELLS "bash, zsh, fish, sh, dash, ksh, mksh, elvish, xonsh, tcsh"

// The glue of a shell by name, or NULL.
const ShellGlue* glue_for(const char* shell);

// The glue of the shell a program is, by its path or name as the system
// installs it (/usr/bin/ksh93, mksh-static), or NULL.
const ShellGlue* glue_for_program(std::string_view path);

// The function's name when --cmd gives none.
#define GLUE_DEFAULT_COMMAND "vorlix"

// Writes `text` with every @VORLIX@ replaced by the quoted `path`, @CMD@ by
// the function's name `cmd`, @CMD_OPTION@ by init's options (" --jump"
// with `jump`, " --cmd NAME" unless NAME is the default), @CMD_LIST@ by
// the same as a Python list's items (", '--jump', '--cmd', 'NAME'") and
// @JUMP@ by " --jump" with `jump`. Without `jump` the glue's jump part (the
// function that always opens the list) is left out.
void glue_expand(FILE* out, const ShellGlue* g, const char* text, const char* path,
                 const char* cmd, int jump);

// Whether `name` can name the function in `g`'s shell: a plain word
// (letters, digits, _ and -, not first a digit or -) that is none of the
// shell's builtins and keywords nor one of the glue's own names, nor a
// completion system's: a name starting with _ (in every shell, the
// completion functions' own) or one of the shell's completion functions.
enum GlueName { GLUE_NAME_OK, GLUE_NAME_NOT_PLAIN, GLUE_NAME_RESERVED, GLUE_NAME_OURS, GLUE_NAME_COMPLETION };
GlueName glue_name_check(const ShellGlue* g, const char* name);

// The path in single quotes as sh reads it: ' becomes '\''.
void quote_posix(FILE* out, const char* path);

#endif
