#include "shell/glue.h"
#include "shell/home_file.h"

// Every command word is quoted (\builtin, \command) so that no alias
// expands, and only builtins and the program run, so that no function
// named like a command is called. The destination comes back on fd 3 while
// the program's standard output stays the user's (fd 4 carries it in).
// The substitution execs the program: bash would otherwise fork a second
// time to run it, a millisecond of every lookup.
// Completion takes the word being completed as bash hands it over, with
// the user's quotes taken off, and quotes each name itself: readline, told
// they are file names, leaves their $ and ` bare, which the shell would
// then expand.
// bash splits the word at : and = (COMP_WORDBREAKS), so the pieces that
// the line shows unseparated are joined again before the program sees the
// word, and the names it offers are cut to the last piece, which is what
// readline replaces. Pieces holding quotes or expansions are left split.
// The hook hands the last status on to the prompt commands after it, so it
// runs as the left side of && : a failing status there does not end a shell
// that has errexit set.
static const char kText[] =
    "vorlix() {\n"
    "  \\builtin local __vorlix_out __vorlix_status=0\n"
    "  { __vorlix_out=$(\\builtin exec @VORLIX@ --from-glue=bash \"$@\" 3>&1 1>&4 4>&-); } 4>&1 ||"
    " __vorlix_status=$?\n"
    "  if [[ $__vorlix_status == 0 && $__vorlix_out == *$'\\nvorlix-cd' ]]; then\n"
    "    \\builtin cd -- \"${__vorlix_out%$'\\nvorlix-cd'}\" || __vorlix_status=1\n"
    "  fi\n"
    "  \\builtin return \"$__vorlix_status\"\n"
    "}\n"
    "__vorlix_complete() {\n"
    "  \\builtin local __vorlix_i __vorlix_at=0 __vorlix_start=1 __vorlix_w __vorlix_pre=''\n"
    "  \\builtin local -a __vorlix_keep\n"
    "  __vorlix_keep=()\n"
    "  for (( __vorlix_i = 0; __vorlix_i <= COMP_CWORD; __vorlix_i++ )); do\n"
    "    __vorlix_w=${COMP_WORDS[__vorlix_i]}\n"
    "    if (( __vorlix_i <= 1 )) || [[ ${COMP_LINE:__vorlix_at:1} == [[:space:]] ]]; then\n"
    "      __vorlix_start=$__vorlix_i\n"
    "    fi\n"
    "    while [[ ${COMP_LINE:__vorlix_at:1} == [[:space:]] ]]; do"
    " __vorlix_at=$(( __vorlix_at + 1 )); done\n"
    "    if [[ ${COMP_LINE:__vorlix_at:${#__vorlix_w}} != \"$__vorlix_w\" ]]; then\n"
    "      __vorlix_start=$COMP_CWORD\n"
    "      \\builtin break\n"
    "    fi\n"
    "    __vorlix_at=$(( __vorlix_at + ${#__vorlix_w} ))\n"
    "  done\n"
    "  for (( __vorlix_i = __vorlix_start; __vorlix_i < COMP_CWORD; __vorlix_i++ )); do\n"
    "    __vorlix_pre+=${COMP_WORDS[__vorlix_i]}\n"
    "  done\n"
    "  if [[ $__vorlix_pre == *[\\\"\\'\\\\\\$\\`]* ]]; then\n"
    "    __vorlix_pre=''\n"
    "    __vorlix_start=$COMP_CWORD\n"
    "  fi\n"
    "  \\builtin mapfile -t COMPREPLY < <(\\command @VORLIX@ --complete"
    " \"${COMP_WORDS[@]:1:__vorlix_start-1}\" \"$__vorlix_pre$2\" 2>/dev/null)\n"
    "  if [[ -n $__vorlix_pre ]]; then\n"
    "    for __vorlix_w in \"${COMPREPLY[@]}\"; do\n"
    "      if [[ $__vorlix_w == \"$__vorlix_pre\"* ]]; then\n"
    "        __vorlix_keep+=(\"${__vorlix_w#\"$__vorlix_pre\"}\")\n"
    "      fi\n"
    "    done\n"
    "    COMPREPLY=(\"${__vorlix_keep[@]}\")\n"
    "  fi\n"
    "  if (( ${#COMPREPLY[@]} )); then\n"
    "    \\builtin compopt +o filenames\n"
    "    for __vorlix_i in \"${!COMPREPLY[@]}\"; do\n"
    "      \\builtin printf -v \"COMPREPLY[$__vorlix_i]\" %q \"${COMPREPLY[$__vorlix_i]}\"\n"
    "    done\n"
    "  fi\n"
    "}\n"
    "__vorlix_hook() {\n"
    "  \\builtin local __vorlix_s=$?\n"
    "  if [[ ${__vorlix_pwd-} != \"$PWD\" ]]; then\n"
    "    __vorlix_pwd=$PWD\n"
    "    [[ ${VORLIX_NO_VISITS-} == 1 ]] || \\command @VORLIX@ --visit 2>/dev/null || \\builtin :\n"
    "  fi\n"
    "  \\builtin return \"$__vorlix_s\"\n"
    "}\n"
    "\\builtin complete -o nosort -o filenames -o default -F __vorlix_complete vorlix\n"
    "if [[ -z ${PROMPT_COMMAND+set} ]]; then\n"
    "  PROMPT_COMMAND='__vorlix_hook && \\builtin :'\n"
    "elif [[ ${PROMPT_COMMAND@a} == *a* ]]; then\n"
    "  [[ \" ${PROMPT_COMMAND[*]} \" == *' __vorlix_hook '* ]] ||"
    " PROMPT_COMMAND=('__vorlix_hook && \\builtin :' \"${PROMPT_COMMAND[@]}\")\n"
    "elif [[ $PROMPT_COMMAND != *__vorlix_hook* ]]; then\n"
    "  PROMPT_COMMAND=\"__vorlix_hook && \\builtin :${PROMPT_COMMAND:+$'\\n'$PROMPT_COMMAND}\"\n"
    "fi\n";

static int bashrc(char* out, size_t cap) { return home_file(out, cap, NULL, "", ".bashrc"); }

const ShellGlue kBashGlue = {
    "bash", kText, quote_posix, bashrc,
    "[ -x @VORLIX@ ] && eval \"$(@VORLIX@ init bash)\"  # added by vorlix /init"};
