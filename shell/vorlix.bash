__vorlix_reading=''
\builtin shopt -q interactive_comments || __vorlix_reading+=' no_comments'
\builtin shopt -q expand_aliases || __vorlix_reading+=' no_aliases'
\builtin shopt -s interactive_comments
\builtin shopt -u expand_aliases
# The lines above come first, hold no comment and quote every command word:
# bash reads an eval'd text a command at a time, each by the options then in
# force. Typed at a prompt with interactive_comments off, every comment here
# would be words to run; and the user's aliases would take over any word,
# even if, for, [[ or the name of a function defined here (the functions'
# bodies are read now, so no alias reaches them later either). Both options
# are given back at the end.

# --- opening part ---
# vorlix, its completion and the hook that records visits; the function is
# named @CMD@ (init's --cmd names it). Only builtins, through \builtin, and
# the program, by its absolute path with no command word before it, run: no
# function named like a command is called, and only one named by that very
# path could stand in for the program. (A function named builtin would take
# over every builtin: bash has no way past it.) The parts marked below are
# also installed alone: the completion part as bash-completion's file.
# --- end of part ---

# --- function part ---
# The destination comes back on fd 3 while the program's standard output
# stays the user's (fd 4 carries it in), and only a lookup that ends on the
# marker changes directory. The substitution execs the program: bash would
# otherwise fork a second time to run it, a millisecond of every lookup.
# shellcheck disable=SC2016 # the program's path, in single quotes, may hold a $
@CMD@() {
  \builtin local __vorlix_out __vorlix_status=0
  { __vorlix_out=$(\builtin exec @VORLIX@ --from-glue=bash@JUMP@ "$@" 3>&1 1>&4 4>&-); } 4>&1 || __vorlix_status=$?
  if [[ $__vorlix_status == 0 && $__vorlix_out == *$'\nvorlix-cd' ]]; then
    \builtin cd -- "${__vorlix_out%$'\nvorlix-cd'}" || __vorlix_status=1
  fi
  \builtin return "$__vorlix_status"
}

# The hook hands the last status on to the prompt commands after it, so it
# runs as the left side of && : a failing status there does not end a shell
# that has errexit set.
# shellcheck disable=SC2016 # the program's path, in single quotes, may hold a $
__vorlix_hook() {
  \builtin local __vorlix_s=$?
  if [[ ${__vorlix_pwd-} != "$PWD" ]]; then
    __vorlix_pwd=$PWD
    [[ ${VORLIX_NO_VISITS-} == 1 ]] || @VORLIX@ --visit 2>/dev/null || \builtin :
  fi
  \builtin return "$__vorlix_s"
}

# The hook goes first, once, into PROMPT_COMMAND as a string or an array,
# whichever the user has.
# shellcheck disable=SC2128,SC2178 # the last branch is taken only where PROMPT_COMMAND is a string
if [[ -z ${PROMPT_COMMAND+set} ]]; then
  PROMPT_COMMAND='__vorlix_hook && \builtin :'
elif [[ ${PROMPT_COMMAND@a} == *a* ]]; then
  [[ " ${PROMPT_COMMAND[*]} " == *' __vorlix_hook '* ]] || PROMPT_COMMAND=('__vorlix_hook && \builtin :' "${PROMPT_COMMAND[@]}")
elif [[ $PROMPT_COMMAND != *__vorlix_hook* ]]; then
  PROMPT_COMMAND="__vorlix_hook && \builtin :${PROMPT_COMMAND:+$'\n'$PROMPT_COMMAND}"
fi
# --- end of part ---

# --- completion part ---
# Completion takes the word being completed as bash hands it over, with the
# user's quotes taken off ($2). The program gives each name already quoted
# as a word for the line (as printf %q would, with no loop here): readline,
# told they are file names, would leave their $ and ` bare, which the shell
# would then expand. bash splits the word at : and = (COMP_WORDBREAKS), so
# the pieces that the line shows unseparated are joined again before the
# program sees the word, and the program, told the joined start, cuts the
# names it offers to the last piece, which is what readline replaces.
# Pieces holding quotes or expansions are left split. Nothing it prints is
# run: each line goes into COMPREPLY as it is.
# shellcheck disable=SC2016 # the program's path, in single quotes, may hold a $
__vorlix_complete() {
  \builtin local __vorlix_i __vorlix_at=0 __vorlix_start=1 __vorlix_w __vorlix_pre=''
  # Along the line from its start: the word being completed begins at the
  # last piece with a blank before it; where the line does not show the
  # pieces as bash split them, the word is taken alone.
  for (( __vorlix_i = 0; __vorlix_i <= COMP_CWORD; __vorlix_i++ )); do
    __vorlix_w=${COMP_WORDS[__vorlix_i]}
    if (( __vorlix_i <= 1 )) || [[ ${COMP_LINE:__vorlix_at:1} == [[:space:]] ]]; then
      __vorlix_start=$__vorlix_i
    fi
    while [[ ${COMP_LINE:__vorlix_at:1} == [[:space:]] ]]; do __vorlix_at=$(( __vorlix_at + 1 )); done
    if [[ ${COMP_LINE:__vorlix_at:${#__vorlix_w}} != "$__vorlix_w" ]]; then
      __vorlix_start=$COMP_CWORD
      \builtin break
    fi
    __vorlix_at=$(( __vorlix_at + ${#__vorlix_w} ))
  done
  for (( __vorlix_i = __vorlix_start; __vorlix_i < COMP_CWORD; __vorlix_i++ )); do
    __vorlix_pre+=${COMP_WORDS[__vorlix_i]}
  done
  if [[ $__vorlix_pre == *[\"\'\\\$\`]* ]]; then
    __vorlix_pre=''
    __vorlix_start=$COMP_CWORD
  fi
  # One name a line, split at line feeds alone and never globbed (the
  # options come back as the function returns). mapfile would read a pipe a
  # byte at a time: milliseconds for a few hundred names.
  \builtin local - IFS=$'\n' __vorlix_out
  \builtin set -f
  __vorlix_out=$(\builtin exec @VORLIX@ --complete=bash "$__vorlix_pre" "${COMP_WORDS[@]:1:__vorlix_start-1}" "$__vorlix_pre$2" 2>/dev/null)
  # shellcheck disable=SC2206 # split on purpose; nothing in it is expanded further
  COMPREPLY=($__vorlix_out)
  # The names come quoted; without any, -o default falls back on file names.
  if (( ${#COMPREPLY[@]} )); then
    \builtin compopt +o filenames
  fi
}

# Names are offered in the program's order, best first.
\builtin complete -o nosort -o filenames -o default -F __vorlix_complete @CMD@
# --- end of part ---

# --- jump part ---
# With init's --jump, @CMD@ goes straight to the directory used clearly
# most of those it could mean; @CMD@i always opens the list, and completes
# as @CMD@ does.
@CMD@i() {
  \@CMD@ --always-list "$@"
}
\builtin complete -o nosort -o filenames -o default -F __vorlix_complete @CMD@i
# --- end of part ---

[[ $__vorlix_reading != *' no_comments'* ]] || \builtin shopt -u interactive_comments
[[ $__vorlix_reading == *' no_aliases'* ]] || \builtin shopt -s expand_aliases
\builtin unset __vorlix_reading
