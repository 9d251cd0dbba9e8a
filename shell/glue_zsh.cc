#include "shell/glue.h"
#include "shell/home_file.h"

// As in bash: quoted command words, builtins and the program only, the
// destination on fd 3. Each function starts from zsh's own options, so
// none of the user's (ksh_arrays, sh_word_split, auto_pushd...) applies;
// but completion keeps the options the completion system has set, which
// the directory completion it falls back on needs (extended_glob).
// Completion hands the program the words unquoted, as the user means them.
// Names hold what was typed anywhere in them, so when several share no
// start that keeps it, completion lists them and leaves the word as typed
// instead of putting their common start (often nothing) in its place.
// Without the completion system (no compinit), the older compctl does the
// same; a completion system started after the glue is taken up at the
// first prompt, by a hook that then goes.
static const char kText[] =
    "vorlix() {\n"
    "  \\builtin emulate -L zsh\n"
    "  \\builtin local __vorlix_out __vorlix_status=0\n"
    "  { __vorlix_out=$(\\command @VORLIX@ --from-glue=zsh \"$@\" 3>&1 1>&4 4>&-); } 4>&1 ||"
    " __vorlix_status=$?\n"
    "  if [[ $__vorlix_status == 0 && $__vorlix_out == *$'\\nvorlix-cd' ]]; then\n"
    "    \\builtin cd -- \"${__vorlix_out%$'\\nvorlix-cd'}\" || __vorlix_status=1\n"
    "  fi\n"
    "  \\builtin return $__vorlix_status\n"
    "}\n"
    "__vorlix_complete() {\n"
    "  \\builtin local -a __vorlix_c\n"
    "  __vorlix_c=(\"${(@f)$(\\command @VORLIX@ --complete \"${(@Q)words[2,CURRENT-1]}\""
    " \"$PREFIX$SUFFIX\" 2>/dev/null)}\")\n"
    "  if [[ -n ${__vorlix_c[1]} ]]; then\n"
    "    compadd -V vorlix -U -- \"${__vorlix_c[@]}\"\n"
    "    if (( compstate[nmatches] > 1 )) && [[ $compstate[unambiguous] != \"$PREFIX\"* ]]; then\n"
    "      compstate[insert]=''\n"
    "    fi\n"
    "  else\n"
    "    _files -/\n"
    "  fi\n"
    "}\n"
    "__vorlix_hook() {\n"
    "  \\builtin emulate -L zsh\n"
    "  [[ ${VORLIX_NO_VISITS-} == 1 ]] || \\command @VORLIX@ --visit 2>/dev/null || \\builtin :\n"
    "}\n"
    "() {\n"
    "  \\builtin emulate -L zsh\n"
    "  (( ${chpwd_functions[(Ie)__vorlix_hook]} )) || chpwd_functions+=(__vorlix_hook)\n"
    "  if (( ${+functions[compdef]} )); then\n"
    "    compdef __vorlix_complete vorlix\n"
    "    \\builtin return 0\n"
    "  fi\n"
    "  __vorlix_compctl() {\n"
    "    \\builtin emulate -L zsh\n"
    "    \\builtin local -a __vorlix_w\n"
    "    \\builtin local __vorlix_n\n"
    "    \\builtin read -cA __vorlix_w\n"
    "    \\builtin read -cn __vorlix_n\n"
    "    reply=(\"${(@f)$(\\command @VORLIX@ --complete \"${(@Q)__vorlix_w[2,__vorlix_n-1]}\""
    " \"$1$2\" 2>/dev/null)}\")\n"
    "    [[ -n ${reply[1]-} ]] || reply=()\n"
    "  }\n"
    "  __vorlix_late_completion() {\n"
    "    \\builtin emulate -L zsh\n"
    "    precmd_functions=(${precmd_functions:#__vorlix_late_completion})\n"
    "    (( ${+functions[compdef]} )) && compdef __vorlix_complete vorlix\n"
    "    \\builtin unfunction __vorlix_late_completion\n"
    "  }\n"
    "  \\builtin compctl -U -V vorlix -K __vorlix_compctl + -/ vorlix\n"
    "  (( ${precmd_functions[(Ie)__vorlix_late_completion]} ))"
    " || precmd_functions+=(__vorlix_late_completion)\n"
    "  \\builtin return 0\n"
    "}\n";

static int zshrc(char* out, size_t cap) { return home_file(out, cap, "ZDOTDIR", "", ".zshrc"); }

const ShellGlue kZshGlue = {
    "zsh", kText, quote_posix, zshrc,
    "[ -x @VORLIX@ ] && eval \"$(@VORLIX@ init zsh)\"  # added by vorlix /init"};
