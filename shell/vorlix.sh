# vorlix for the POSIX shells (dash, ksh93, mksh): the function, named @CMD@
# (init's --cmd names it), and the hook that records visits. The program is
# called by its absolute path with no command word before it, the special
# builtins quoted (no function can take their names, no alias reaches a
# quoted word) and cd through \command (dash and mksh give no way past a
# function named command). The destination comes back on fd 3 while the
# program's standard output stays the user's (fd 4 carries it in), and only
# a lookup that ends on the marker changes directory (errexit, if set, only
# once the status is given back). The program is told
# which of the three it runs in, for /init.
case ${KSH_VERSION-} in *MIRBSD*) __vorlix_shell='mksh' ;; '') __vorlix_shell='sh' ;; *) __vorlix_shell='ksh' ;; esac
# shellcheck disable=SC2016 # the program's path, in single quotes, may hold a $
@CMD@() {
  __vorlix_status=0
  # ksh93 and mksh keep OLDPWD unexported; `vorlix -` needs it.
  { __vorlix_out=$(OLDPWD=${OLDPWD-} @VORLIX@ --from-glue="$__vorlix_shell"@JUMP@ "$@" 3>&1 1>&4 4>&-); } 4>&1 || __vorlix_status=$?
  \set -- "$__vorlix_status" '
vorlix-cd'
  case $1:$__vorlix_out in
    0:*"$2") \command cd -- "${__vorlix_out%"$2"}" || \set -- 1 ;;
  esac
  \unset __vorlix_out __vorlix_status
  \return "$1"
}

# A prompt's command substitution runs in a subshell, which keeps nothing
# for the next prompt: the hook records the directory at every prompt.
# shellcheck disable=SC2016 # the program's path, in single quotes, may hold a $
__vorlix_hook() {
  case ${VORLIX_NO_VISITS-} in 1) ;; *) @VORLIX@ --visit 2>/dev/null ;; esac
}
# ksh93 gives PS1 its default only where it is unset, as it still is while
# ~/.kshrc runs: the hook keeps that default beside it ('# ' where the
# effective user owns /, root). dash and mksh have set theirs already.
case ${PS1+set} in '') if \command test -O /; then PS1='# '; else PS1='$ '; fi ;; esac
case $PS1 in *__vorlix_hook*) ;; *) PS1='$(__vorlix_hook)'$PS1 ;; esac

# --- jump part ---
# With init's --jump, @CMD@ goes straight to the directory used clearly
# most of those it could mean; @CMD@i always opens the list.
@CMD@i() {
  \@CMD@ --always-list "$@"
}
# --- end of part ---
