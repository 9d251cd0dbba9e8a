# --- opening part ---
# vorlix, its completion and the hook that records visits; the function is
# named @CMD@ (init's --cmd names it). As in bash, only builtins, through
# \builtin, and the program, by its absolute path with no command word
# before it, run (a function named command or exec would take those words
# over), and the destination comes back on fd 3. Each function starts from
# zsh's own options, so none of the user's (ksh_arrays, sh_word_split,
# auto_pushd...) applies. zsh reads the whole text before it runs any of
# it, so the user's aliases stay in force while it is read: command words
# are quoted, and functions are defined with the word function, after which
# no alias expands (alias vorlix='noglob vorlix' is common). The parts
# marked below are also installed alone: the completion part as the body of
# the completion system's _vorlix.
# --- function part ---
function @CMD@ {
  \builtin emulate -L zsh
  \builtin local __vorlix_out __vorlix_status=0
  { __vorlix_out=$(@VORLIX@ --from-glue=zsh@JUMP@ "$@" 3>&1 1>&4 4>&-); } 4>&1 || __vorlix_status=$?
  if [[ $__vorlix_status == 0 && $__vorlix_out == *$'\nvorlix-cd' ]]; then
    \builtin cd -- "${__vorlix_out%$'\nvorlix-cd'}" || __vorlix_status=1
  fi
  \builtin return $__vorlix_status
}
# --- end of part ---

function __vorlix_hook {
  \builtin emulate -L zsh
  [[ ${VORLIX_NO_VISITS-} == 1 ]] || @VORLIX@ --visit 2>/dev/null || \builtin :
}

# The hook once, and completion through the completion system where
# compinit has run. Without it, the older compctl completes the same way; a
# completion system started after the glue is taken up at the first prompt,
# by a hook that then goes.
() {
  \builtin emulate -L zsh
  (( ${chpwd_functions[(Ie)__vorlix_hook]} )) || chpwd_functions+=(__vorlix_hook)
  if (( ${+functions[compdef]} )); then
    compdef __vorlix_complete @CMD@
    \builtin return 0
  fi
  function __vorlix_compctl {
    \builtin emulate -L zsh
    \builtin local -a __vorlix_w
    \builtin local __vorlix_n
    \builtin read -cA __vorlix_w
    \builtin read -cn __vorlix_n
    reply=("${(@f)$(@VORLIX@ --complete "${(@Q)__vorlix_w[2,__vorlix_n-1]}" "$1$2" 2>/dev/null)}")
    [[ -n ${reply[1]-} ]] || reply=()
  }
  function __vorlix_late_completion {
    \builtin emulate -L zsh
    precmd_functions=(${precmd_functions:#__vorlix_late_completion})
    (( ${+functions[compdef]} )) && compdef __vorlix_complete @CMD@
    \builtin unfunction __vorlix_late_completion
  }
  \builtin compctl -U -V vorlix -K __vorlix_compctl + -/ @CMD@
  (( ${precmd_functions[(Ie)__vorlix_late_completion]} )) || precmd_functions+=(__vorlix_late_completion)
  \builtin return 0
}
# --- end of part ---

# --- completion part ---
# Completion keeps the options the completion system has set, which the
# directory completion it falls back on needs (extended_glob). It hands the
# program the words unquoted, as the user means them. Names hold what was
# typed anywhere in them, so when several share no start that keeps it,
# completion lists them and leaves the word as typed instead of putting
# their common start (often nothing) in its place.
function __vorlix_complete {
  \builtin local -a __vorlix_c
  __vorlix_c=("${(@f)$(@VORLIX@ --complete "${(@Q)words[2,CURRENT-1]}" "$PREFIX$SUFFIX" 2>/dev/null)}")
  if [[ -n ${__vorlix_c[1]} ]]; then
    compadd -V vorlix -U -- "${__vorlix_c[@]}"
    if (( compstate[nmatches] > 1 )) && [[ $compstate[unambiguous] != "$PREFIX"* ]]; then
      compstate[insert]=''
    fi
  else
    _files -/
  fi
}
# --- end of part ---

# --- jump part ---
# With init's --jump, @CMD@ goes straight to the directory used clearly
# most of those it could mean; @CMD@i always opens the list, and completes
# as @CMD@ does.
function @CMD@i {
  \@CMD@ --always-list "$@"
}
# Its completion as @CMD@'s: a completion system started later is taken up
# at the first prompt.
() {
  \builtin emulate -L zsh
  if (( ${+functions[compdef]} )); then
    compdef __vorlix_complete @CMD@i
    \builtin return 0
  fi
  \builtin compctl -U -V vorlix -K __vorlix_compctl + -/ @CMD@i
  function __vorlix_late_listing {
    \builtin emulate -L zsh
    precmd_functions=(${precmd_functions:#__vorlix_late_listing})
    (( ${+functions[compdef]} )) && compdef __vorlix_complete @CMD@i
    \builtin unfunction __vorlix_late_listing
  }
  (( ${precmd_functions[(Ie)__vorlix_late_listing]} )) || precmd_functions+=(__vorlix_late_listing)
  \builtin return 0
}
# --- end of part ---
