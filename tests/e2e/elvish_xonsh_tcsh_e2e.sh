#!/usr/bin/env bash
# vorlix in real interactive elvish, xonsh and tcsh under tmux, each started
# on the start-up file /init writes for it, after lines of the user's that
# take the names the glue could call: lookups of names that are code in
# some shell, the list cancelled and picked from, a lookup that finds
# nothing, a visit, vorlix -, Tab, --cmd, --jump, and /clear giving the
# file back.
#   elvish_xonsh_tcsh_e2e.sh PATH-OF-VORLIXCMP [elvish] [xonsh] [tcsh]
BIN=$(cd "$(dirname "$1")" && pwd)
shift
KINDS=("$@")
((${#KINDS[@]})) || KINDS=(elvish xonsh tcsh)
VORLIX="$BIN/vorlix"
. "$(dirname "$0")/shell_harness.sh"

# Names a shell must hand over byte for byte, and two that not every one
# of them can be given.
ODD=('sp ace' "quo'te" 'dq"x' '$dollar' 'back`tick' 'star*' '-lead' 'hack$(:>HACKED)' 'semi;>HACKED'
  '{brace}' 'at@x')
ODD_BYTES=($'ta\tb' $'caf\351')

# A word the shell of SH_KIND reads back as these exact bytes.
word_of() {
  local LC_ALL=C s=$1
  case $SH_KIND in
    elvish)
      if [[ $s == *[$'\t\x80'-$'\xff']* ]]; then
        local out="" i c hex
        for ((i = 0; i < ${#s}; i++)); do
          c=${s:i:1}
          if [[ $c == [A-Za-z0-9] ]]; then out+=$c; else printf -v hex '%02x' "'$c"; out+="\\x$hex"; fi
        done
        printf '"%s"' "$out"
      else
        printf "'%s'" "${s//\'/\'\'}"
      fi ;;
    xonsh) printf "@(__import__('os').fsdecode(b'%s'))" "$(printf '%s' "$s" | od -An -tx1 -v | tr -d ' \n' | sed 's/../\\x&/g')" ;;
    tcsh) printf "'%s'" "${s//\'/\'\\\'\'}" ;;
  esac
}

# A line that changes directory the shell's own way.
go_to() {
  case $SH_KIND in
    elvish) echo "builtin:cd $(word_of "$1")" ;;
    xonsh) echo "test-cd $(word_of "$1")" ;;
    tcsh) echo "cd $(word_of "$1")" ;;
  esac
}

# The start-up file of each shell, with what the glue must survive, and the
# command that starts the shell on it; sets RCFILE and SHELL_CMD.
profile() {
  local env="HOME=$H XDG_CONFIG_HOME=$H/.config XDG_DATA_HOME=$H/.local/share XDG_STATE_HOME=$H/.local/state"
  env+=" XDG_RUNTIME_DIR=$H/run PATH=/usr/bin:/bin TERM=xterm-256color LC_ALL=C.UTF-8 VORLIX_INDEX=$H/index"
  mkdir -p "$H/.config/elvish" "$H/.local/share" "$H/.local/state" "$H/run"
  chmod 700 "$H/run"
  case $SH_KIND in
    elvish)
      RCFILE="$H/.config/elvish/rc.elv"
      {
        echo "use builtin"
        echo "set edit:prompt = { builtin:put '\$ ' }"
        echo "set edit:rprompt = { }"
        local name
        for name in cd slurp put count has-external external not-eq fail and eval; do
          echo "fn $name {|@a| builtin:echo hostile-$name }"
        done
      } >"$RCFILE"
      SHELL_CMD="$env elvish" ;;
    xonsh)
      RCFILE="$H/.xonshrc"
      {
        echo "\$PROMPT = '\$ '"
        echo "\$RIGHT_PROMPT = ''"
        echo "\$XONSH_HISTORY_BACKEND = 'dummy'"
        echo "\$UPDATE_COMPLETIONS_ON_KEYPRESS = False"
        # The suite's own way to change directory, as cd is taken below.
        echo "import xonsh.dirstack"
        echo "aliases['test-cd'] = xonsh.dirstack.cd"
        local name
        for name in cd grep cat mv rm printf test echo; do
          echo "aliases['$name'] = lambda args: print('hostile-$name')"
        done
      } >"$RCFILE"
      SHELL_CMD="$env xonsh --no-script-cache -i" ;;
    tcsh)
      RCFILE="$H/.tcshrc"
      {
        echo "set prompt = '\$ '"
        local name
        for name in grep cat mv rm printf test sh; do echo "alias $name 'echo hostile-$name'"; done
        # A hook of the user's own, which the glue's goes before.
        echo "alias cwdcmd 'echo users-cwdcmd-ran'"
      } >"$RCFILE"
      SHELL_CMD="$env tcsh" ;;
  esac
  cp "$RCFILE" "$SH_DIR/$SH_KIND.rc.before"
}

# Elvish, xonsh and tcsh show the lines of the profile they read back.
SH_ECHOED='^[$] \|aliases\|fn '

other_suite() {
  SH_KIND=$1
  H="$SH_DIR/$SH_KIND/home"
  T="$SH_DIR/$SH_KIND/tree"
  mkdir -p "$H" "$T"/{deep/target,work/doc,old/doc,elsewhere}
  local n
  for n in "${ODD[@]}" "${ODD_BYTES[@]}"; do mkdir -p "$T/odd/$n"; done
  env -i HOME="$H" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 VORLIX_INDEX="$H/index" "$VORLIX" /scan "$T" 2>/dev/null
  # Made after the scan: only a visit puts it in reach.
  mkdir -p "$T/late/visited"
  profile
  env -i HOME="$H" XDG_CONFIG_HOME="$H/.config" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$VORLIX" /init "$SH_KIND" \
    2>"$SH_DIR/$SH_KIND.init"
  check "$SH_KIND: /init names the file" grep -qF "$RCFILE now loads vorlix" "$SH_DIR/$SH_KIND.init"
  check "$SH_KIND: /init adds one marked line" same "$(grep -c '# added by vorlix /init$' "$RCFILE")" 1
  cp "$RCFILE" "$SH_DIR/$SH_KIND.rc.inited"

  sh_start "$SH_KIND" "$H" "$SHELL_CMD"
  sh_run plain "$(go_to "$T/work")"
  check "$SH_KIND: the shell starts on the file /init wrote" ended_in "$T/work"
  sh_run plain "vorlix target"
  check "$SH_KIND: one match" ended_in "$T/deep/target"
  # tcsh takes neither byte from the keyboard; xonsh's own prompt fails in
  # a directory whose name is no UTF-8, and it falls back on sh.
  local names=("${ODD[@]}")
  [ "$SH_KIND" = tcsh ] || names+=("${ODD_BYTES[0]}")
  [ "$SH_KIND" != elvish ] || names+=("${ODD_BYTES[1]}")
  for n in "${names[@]}"; do
    if [[ $n == -* ]]; then sh_run plain "vorlix -- $(word_of "$n")"; else sh_run plain "vorlix $(word_of "$n")"; fi
    check "$SH_KIND: odd name $(printf %q "$n")" ended_in "$T/odd/$n"
  done
  check "$SH_KIND: no name was run" same "$(find "$SH_DIR" -name HACKED)" ""
  sh_run plain "$(go_to "$T/work")"
  sh_run try "vorlix zzz-nothing"
  check "$SH_KIND: no match fails" same "$RC" 1
  check "$SH_KIND: no match stays" ended_in "$T/work"

  # The list: cancelled with Escape, then picked from.
  sh_begin try "vorlix doc"
  sh_go
  check "$SH_KIND: the list opens" sh_wait_screen "Vorlix v2.31"
  sh_keys Escape
  sh_end
  check "$SH_KIND: Escape fails" same "$RC" 1
  check "$SH_KIND: Escape stays" ended_in "$T/work"
  sh_begin plain "vorlix doc"
  sh_go
  check "$SH_KIND: the list opens again" sh_wait_screen "Vorlix v2.31"
  sh_keys Down Enter
  sh_end
  check "$SH_KIND: the list's pick" ended_in "$T/work/doc"

  # The hook records a visit; vorlix - goes back.
  sh_run plain "$(go_to "$T/late/visited")"
  sh_run plain "$(go_to "$T/elsewhere")"
  sh_run plain "vorlix visited"
  check "$SH_KIND: a visited directory is found" ended_in "$T/late/visited"
  [ "$SH_KIND" != tcsh ] || check "tcsh: the user's cwdcmd still runs" shows users-cwdcmd-ran
  sh_run plain "vorlix -"
  check "$SH_KIND: vorlix - goes back" ended_in "$T/elsewhere"

  # Tab completes a name, and Enter goes there.
  sh_tab_run "vorlix targ"
  check "$SH_KIND: Tab completes the name" ended_in "$T/deep/target"
  check "$SH_KIND: no alias or function of the user's was called" none_hostile
  sh_stop

  # --cmd j, in a new shell on the file.
  env -i HOME="$H" XDG_CONFIG_HOME="$H/.config" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$VORLIX" /init "$SH_KIND" --cmd j \
    2>/dev/null
  sh_start "$SH_KIND" "$H" "$SHELL_CMD"
  sh_run plain "j target"
  check "$SH_KIND: after /init --cmd j, j goes" ended_in "$T/deep/target"
  sh_stop
  # --jump --cmd z: z goes, zi lists, for one match too, and alone lists
  # every directory.
  env -i HOME="$H" XDG_CONFIG_HOME="$H/.config" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$VORLIX" /init "$SH_KIND" \
    --jump --cmd z 2>/dev/null
  sh_start "$SH_KIND" "$H" "$SHELL_CMD"
  sh_run plain "z target"
  check "$SH_KIND: after /init --jump --cmd z, z goes" ended_in "$T/deep/target"
  local call
  for call in "zi doc" "zi target" zi; do
    sh_begin try "$call"
    sh_go
    check "$SH_KIND: $call opens the list" sh_wait_screen "Vorlix v2.31"
    sh_keys Escape
    sh_end
    check "$SH_KIND: $call, the list closed: the shell stays" ended_in "$T/deep/target"
  done
  sh_stop
  env -i HOME="$H" XDG_CONFIG_HOME="$H/.config" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "$VORLIX" /clear "$SH_KIND" \
    2>/dev/null
  check "$SH_KIND: /clear gives the file back byte for byte" same_file "$SH_DIR/$SH_KIND.rc.before" "$RCFILE"
}

for kind in "${KINDS[@]}"; do other_suite "$kind"; done
sh_summary
