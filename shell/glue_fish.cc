#include "shell/glue.h"
#include "shell/home_file.h"

// fish runs only builtins and the program here too, also where completion
// falls back on directories: fish's helper for that calls printf, which may
// be anything the user made of it. After a jump the directory history is
// kept as fish's own cd keeps it, so that cd - and prevd still work, and
// the program is told fish's previous directory (fish keeps it in dirprev,
// not OLDPWD) for vorlix -. The word being completed reaches the program
// as the user means it, its escapes and quotes taken off. The destination
// is read from a pipe by read, a builtin: fish gives a command substitution
// none of the descriptors of the block around it, so inside one the
// program's output would have nowhere to go. A Ctrl+C that ends the program cancels the rest of the block
// around it, where its status would be read, so the status starts as that
// of an interrupt (130) and stays so when the block is cut short.
static const char kText[] =
    "function vorlix --description 'change directory by name'\n"
    "    set -l __vorlix_previous $PWD\n"
    "    set -l __vorlix_out\n"
    "    set -l __vorlix_status 130\n"
    "    begin\n"
    "        set -lx OLDPWD $dirprev[-1]\n"
    "        command @VORLIX@ --from-glue=fish $argv 3>&1 1>&4 4>&- | builtin read -z __vorlix_out\n"
    "        set __vorlix_status $pipestatus[1]\n"
    "    end 4>&1\n"
    "    if builtin test \"$__vorlix_status\" = 0;"
    " and builtin string match -q -- '*'\\nvorlix-cd \"$__vorlix_out\"\n"
    "        builtin cd -- (builtin string replace -r -- '\\nvorlix-cd$' '' \"$__vorlix_out\""
    " | builtin string collect); or return 1\n"
    "        if builtin test \"$PWD\" != \"$__vorlix_previous\"\n"
    "            set -q dirprev[25]; and set -e dirprev[1]\n"
    "            if set -qU dirprev\n"
    "                set -U -a dirprev $__vorlix_previous\n"
    "            else\n"
    "                set -g -a dirprev $__vorlix_previous\n"
    "            end\n"
    "            set -e dirnext\n"
    "            set -g __fish_cd_direction prev\n"
    "        end\n"
    "    end\n"
    "    return $__vorlix_status\n"
    "end\n"
    "function __vorlix_complete\n"
    "    set -l __vorlix_t (builtin commandline -ct | builtin string unescape)\n"
    "    set -q __vorlix_t[1]; or set __vorlix_t ''\n"
    "    set -l __vorlix_c (command @VORLIX@ --complete (builtin commandline -opc)[2..-1]"
    " \"$__vorlix_t[1]\" 2>/dev/null)\n"
    "    if builtin test (builtin count $__vorlix_c) -gt 0\n"
    "        builtin printf '%s\\n' $__vorlix_c\n"
    "    else\n"
    "        builtin complete -C\"__vorlix_no_command \"(builtin commandline -ct)"
    " | builtin string match -r -- '.*/$'\n"
    "    end\n"
    "end\n"
    "function __vorlix_hook --on-variable PWD\n"
    "    builtin test \"$VORLIX_NO_VISITS\" = 1; or command @VORLIX@ --visit 2>/dev/null\n"
    "end\n"
    "complete -c vorlix -e\n"
    "complete -c vorlix -f -k -a '(__vorlix_complete)'\n";

// fish reads \ and ' specially inside single quotes.
static void quote_fish(FILE* out, const char* path) {
  fputc('\'', out);
  for (const char* p = path; *p; p++) {
    if (*p == '\'' || *p == '\\') fputc('\\', out);
    fputc(*p, out);
  }
  fputc('\'', out);
}

static int config_fish(char* out, size_t cap) {
  return home_file(out, cap, "XDG_CONFIG_HOME", "/.config", "fish/config.fish");
}

const ShellGlue kFishGlue = {
    "fish", kText, quote_fish, config_fish,
    "test -x @VORLIX@; and @VORLIX@ init fish | source  # added by vorlix /init"};
