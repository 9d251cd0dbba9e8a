#!/usr/bin/env bash
# vorlix in real interactive dash, ksh93 and mksh under tmux, each started
# on the file /init writes for it, after a profile that holds what the glue
# must survive: functions and aliases named like the commands it could
# call, nounset, noclobber, an odd IFS.
#   posix_shell_e2e.sh PATH-OF-VORLIXCMP
BIN=$(cd "$(dirname "$1")" && pwd)
VORLIX="$BIN/vorlix"
. "$(dirname "$0")/shell_harness.sh"

# Names a profile takes for functions and aliases that say so and fail;
# command is left alone, as dash and mksh give no way past it, and eval,
# which the line that loads the glue runs.
HOSTILE=(cd printf test exec echo unset set return)

hostile_lines() {
  local name
  for name in "${HOSTILE[@]}"; do
    case $name in
      # Special builtins: no function may take their names, an alias may.
      exec | unset | set | return) ;;
      *) echo "$name() { \\command echo hostile-$name; return 7; }" ;;
    esac
  done
  for name in "${HOSTILE[@]}"; do echo "alias $name='\\command echo hostile-alias-$name; false'"; done
}

# A word every POSIX shell reads back as these bytes: in single quotes, a
# line feed too.
posix_word() { printf "'%s'" "${1//\'/\'\\\'\'}"; }

# Waits up to 5 seconds for the screen's last line that holds anything
# (trailing blanks dropped) to be the prompt WANT: last_line_is WANT.
last_line_is() {
  local last deadline=$((SECONDS + 5))
  while ((SECONDS < deadline)); do
    last=$(sh_screen | sed 's/ *$//' | grep -v '^$' | tail -n 1)
    [ "$last" = "$1" ] && return 0
    sleep 0.02
  done
  echo "  the last line is [$last], not [$1]" >&2
  return 1
}

posix_suite() {
  SH_KIND=$1
  local H="$SH_DIR/$SH_KIND/home" T="$SH_DIR/$SH_KIND/tree" rc env=()
  mkdir -p "$H" "$T/deep/target" "$T/other" "$T/a/dup" "$T/b/dup"
  local run=(env -i HOME="$H" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 VORLIX_INDEX="$H/index" "$VORLIX")
  "${run[@]}" /scan "$T" 2>/dev/null
  # Made after the scan: only a visit puts it in reach.
  mkdir -p "$T/late/visited"
  case $SH_KIND in
    dash) rc="$H/.shrc" env=(ENV="$rc") ;;
    ksh) rc="$H/.kshrc" ;;
    mksh) rc="$H/.mkshrc" ;;
  esac
  {
    echo "set -o nounset -o noclobber"
    echo "IFS='/-:'"
    echo "export VORLIX_INDEX='$H/index'"
    # ksh93 gives PS1 its default only after ~/.kshrc, and only while it is
    # unset: its file sets none, so the glue must keep that default.
    [ "$SH_KIND" = ksh ] || echo "PS1='\$ '"
    hostile_lines
  } >"$rc"
  "${run[@]}" /init "$SH_KIND" 2>/dev/null
  check "$SH_KIND: /init writes its file" grep -qF "init sh)\"; fi  # added by vorlix /init" "$rc"
  sh_start "$SH_KIND" "$H" "HOME=$H PATH=/usr/bin:/bin TERM=xterm-256color LC_ALL=C.UTF-8 ${env[*]} $SH_KIND -i"
  sh_run plain ":"
  check "$SH_KIND: the shell starts on the file" same "$RC" 0
  if [ "$SH_KIND" = ksh ]; then
    local want='$'
    [ "$(id -u)" != 0 ] || want='#'
    check "ksh: the default prompt stays beside the hook" last_line_is "$want"
  fi

  sh_run plain "vorlix target"
  check "$SH_KIND: one match" ended_in "$T/deep/target"
  sh_run try "vorlix zzz-nothing"
  check "$SH_KIND: no match fails" same "$RC" 1
  check "$SH_KIND: no match stays" ended_in "$T/deep/target"
  local lf="$SH_DIR/$SH_KIND/ends in lf"$'\n'
  mkdir -p "$lf"
  sh_run plain "vorlix $(posix_word "$lf")"
  check "$SH_KIND: a destination ending in a line feed" ended_in "$lf"
  # The prompt's hook records a visit, and leaves the last status as it was.
  sh_run plain "\\command cd -- $(posix_word "$T/late/visited")"
  sh_type "(exit 3)"
  sh_keys Enter
  sh_type "\\command echo \"\$?\" >$SH_DIR/status.$SH_KIND.new; \\command mv $SH_DIR/status.$SH_KIND.new $SH_DIR/status.$SH_KIND"
  sh_keys Enter
  sh_wait_file "$SH_DIR/status.$SH_KIND"
  check "$SH_KIND: the status is the user's after the hook" same "$(cat "$SH_DIR/status.$SH_KIND")" 3
  sh_run plain "\\command cd -- $(posix_word "$T/other")"
  sh_run plain "vorlix visited"
  check "$SH_KIND: a visited directory is found" ended_in "$T/late/visited"
  # As cd - goes back: ksh93 and mksh keep OLDPWD from the environment.
  sh_run plain "vorlix -"
  check "$SH_KIND: vorlix - goes back" ended_in "$T/other"
  # --cmd j, loaded in the running shell.
  sh_run plain "eval \"\$($(posix_word "$VORLIX") init sh --cmd j)\"; j target"
  check "$SH_KIND: --cmd j names the function j" ended_in "$T/deep/target"
  # --jump --cmd z: with no uses z opens the list; once one is used most,
  # z goes there and zi still opens the list.
  sh_run plain "eval \"\$($(posix_word "$VORLIX") init sh --jump --cmd z)\""
  sh_begin plain "z dup"
  sh_go
  check "$SH_KIND: z dup with no uses opens the list" sh_wait_screen "Vorlix v2.31"
  sh_keys Escape
  sh_end
  check "$SH_KIND: z dup, the list closed: the shell stays" ended_in "$T/deep/target"
  sh_run plain "\\command cd -- $(posix_word "$T/b/dup")"
  sh_run plain "\\command cd -- $(posix_word "$T/other")"
  sh_run plain "z dup"
  check "$SH_KIND: z dup goes to the one used" ended_in "$T/b/dup"
  sh_run plain "\\command cd -- $(posix_word "$T/other")"
  sh_begin plain "zi dup"
  sh_go
  check "$SH_KIND: zi dup opens the list" sh_wait_screen "Vorlix v2.31"
  sh_keys Escape
  sh_end
  check "$SH_KIND: zi dup, the list closed: the shell stays" ended_in "$T/other"
  # zi opens it for one match too, and alone on every directory.
  local call
  for call in "zi target" zi; do
    sh_begin plain "$call"
    sh_go
    check "$SH_KIND: $call opens the list" sh_wait_screen "Vorlix v2.31"
    sh_keys Escape
    sh_end
    check "$SH_KIND: $call, the list closed: the shell stays" ended_in "$T/other"
  done
  check "$SH_KIND: no function or alias of the profile was called" none_hostile
  sh_stop
}

# What a login of KIND in the home H shows: its prompt, the marker its
# own start-up file sets, and what vorlix is to it, into the file OUT.
#   login_state KIND OUT
login_state() {
  SH_KIND=$1
  sh_start "$1" "$H" "HOME=$H PATH=/usr/bin:/bin TERM=xterm-256color LC_ALL=C.UTF-8 VORLIX_INDEX=$H.index $1 -l"
  sh_run plain "\\command printf '%s|%s|%s\\n' \"\$PS1\" \"\${SKEL_MARK-}\" \"\$(\\command -v vorlix)\" >$2"
  sh_stop
}

# /init sh in a home of Debian's skeleton files, each shell's own file
# setting a marker: a login of ksh93 and of mksh keeps its prompt and its
# marker, and dash's login has the function; /clear gives every file back.
skeleton_logins() {
  local H="$SH_DIR/skel/home" f kind
  mkdir -p "$H" "$SH_DIR/skel/before"
  for f in .profile .kshrc .mkshrc; do
    check "the skeleton file /etc/skel/$f is there" test -r "/etc/skel/$f" || return
    cp "/etc/skel/$f" "$H/$f"
  done
  echo "SKEL_MARK=kshrc" >>"$H/.kshrc"
  echo "SKEL_MARK=mkshrc" >>"$H/.mkshrc"
  cp "$H/.profile" "$H/.kshrc" "$H/.mkshrc" "$SH_DIR/skel/before/"
  for kind in ksh mksh; do login_state "$kind" "$SH_DIR/skel/$kind.before"; done
  env -i HOME="$H" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$VORLIX" /init sh 2>/dev/null
  for kind in ksh mksh; do
    login_state "$kind" "$SH_DIR/skel/$kind.after"
    check "$kind: after /init sh a login reads its own file, prompt and marker" \
      same_file "$SH_DIR/skel/$kind.before" "$SH_DIR/skel/$kind.after"
    check "$kind: its own file sets the marker" grep -q "|${kind}rc|$" "$SH_DIR/skel/$kind.after"
  done
  login_state dash "$SH_DIR/skel/dash.after"
  check "dash: after /init sh a login has the function" grep -q "|vorlix$" "$SH_DIR/skel/dash.after"
  env -i HOME="$H" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$VORLIX" /clear sh 2>/dev/null
  for f in .profile .kshrc .mkshrc; do
    check "/clear sh gives $f back as it was" same_file "$SH_DIR/skel/before/$f" "$H/$f"
  done
  check "/clear sh takes out the ~/.shrc /init made" test ! -e "$H/.shrc"
}

for kind in dash ksh mksh; do posix_suite "$kind"; done
skeleton_logins
sh_summary
