# Drives real interactive shells in a private tmux server, for the shell
# end-to-end suites. Every wait polls a file or the screen against a
# deadline; cleaning up kills only this server.
# shellcheck disable=SC2034 # SH_MODES_BITE, RC and FOUND_PID: for the suites
set -u

SH_SOCKET="vorlix-shells-$$-$RANDOM"
SH_DIR=$(mktemp -d)
SH_PASSED=0
SH_FAILED=0
SH_STEP=0
SH_SESSION=""
SH_KIND=""
SH_SOCKET_PATH=""
. "$(dirname "${BASH_SOURCE[0]}")/decoys.sh"
make_decoys "$SH_DIR/decoys"
export PATH="$DECOY_BIN:$PATH"

sh_cleanup() {
  tmux -L "$SH_SOCKET" kill-server 2>/dev/null
  # tmux leaves its socket behind.
  [ -n "$SH_SOCKET_PATH" ] && rm -f "$SH_SOCKET_PATH"
  # Directories made unreadable by a case must be opened again to go.
  chmod -R u+rwX "$SH_DIR" 2>/dev/null
  rm -rf "$SH_DIR"
}
trap sh_cleanup EXIT

# A shell that ends keeps its pane, to show why.
printf 'set -g history-limit 100000\nset -g remain-on-exit on\n' >"$SH_DIR/tmux.conf"
tm() { tmux -L "$SH_SOCKET" -f "$SH_DIR/tmux.conf" "$@"; }

# Root reads every directory whatever its mode, so as root the shells run
# as an ordinary user of a user namespace (owning the same files), where
# mode 000 keeps a directory or the index closed as it does for users.
SH_AS_USER=""
SH_MODES_BITE=1
if [ "$(id -u)" = 0 ]; then
  if unshare --user --map-user=1000 --map-group=1000 true 2>/dev/null; then
    SH_AS_USER="unshare --user --map-user=1000 --map-group=1000"
  else
    SH_MODES_BITE=0
    echo "note: root without user namespaces; unreadable files are read anyway" >&2
  fi
fi

check() {
  local what=$1
  shift
  if "$@"; then
    SH_PASSED=$((SH_PASSED + 1))
  else
    SH_FAILED=$((SH_FAILED + 1))
    echo "FAILED: $what" >&2
  fi
}

same() { [ "$1" = "$2" ] || { printf '  expected [%s]\n  got      [%s]\n' "$2" "$1" >&2; return 1; }; }

# The file holds exactly these bytes.
same_bytes() {
  local file=$1 want=$2
  printf '%s' "$want" | cmp -s - "$file" && return 0
  echo "  $file differs from what was expected:" >&2
  diff <(printf '%s' "$want" | od -c) <(od -c "$file" 2>&1) | head -20 | sed 's/^/  /' >&2
  return 1
}

# The two files hold the same bytes.
same_file() {
  cmp -s "$1" "$2" && return 0
  echo "  $2 differs from $1:" >&2
  diff "$1" "$2" | head -20 | sed 's/^/  /' >&2
  return 1
}

sh_summary() {
  echo "$SH_PASSED passed, $SH_FAILED failed"
  [ "$SH_FAILED" = 0 ]
}

# Starts an interactive shell in a new session: sh_start KIND DIR COMMAND...
# (COMMAND runs in DIR under env -i, so it names every variable it needs).
# The decoys come first on the PATH it names and are its data dirs.
sh_start() {
  SH_KIND=$1
  local dir=$2 cmd
  shift 2
  cmd=" $*"
  cmd=${cmd// PATH=/ PATH=$DECOY_BIN:}
  SH_SESSION="$SH_KIND-$RANDOM"
  tm new-session -d -s "$SH_SESSION" -c "$dir" -x 200 -y 50 \
    "$SH_AS_USER env -i XDG_DATA_DIRS=$DECOY_DATA$cmd"
  [ -n "$SH_SOCKET_PATH" ] || SH_SOCKET_PATH=$(tm display-message -p -t "$SH_SESSION" '#{socket_path}')
}

sh_stop() { tm kill-session -t "$SH_SESSION" 2>/dev/null; }

sh_alive() { [ "$(tm display-message -p -t "$SH_SESSION" "#{pane_dead}" 2>/dev/null)" = 0 ]; }

# The whole pane, history included, wrapped lines joined.
sh_screen() { tm capture-pane -p -J -S - -E - -t "$SH_SESSION" 2>/dev/null; }

# No alias or function of the user's spoke on the screen: every one the
# profiles define says hostile-NAME at the start of a line. A shell that
# echoes what it reads, or prints its prompt on the same line, sets
# SH_ECHOED to a pattern of the lines that only show the profile; such a
# shell's output is then looked for anywhere on a line.
none_hostile() {
  local said at='^' keep=(cat)
  [ -n "${SH_ECHOED:-}" ] && at='' keep=(grep -av -- "$SH_ECHOED")
  said=$(sh_screen | grep -a "${at}hostile-" | "${keep[@]}" | sort | uniq -c)
  [ -z "$said" ] && return 0
  echo "  called: $said" >&2
  return 1
}

# Waits up to SECONDS for what the command READ prints to hold a fixed
# string, as long as the shell lives: sh_wait_for READ WANT SECONDS.
sh_wait_for() {
  local read=$1 want=$2 deadline=$((SECONDS + $3))
  while ((SECONDS < deadline)); do
    "$read" | grep -qF -- "$want" && return 0
    sh_alive || break
    sleep 0.02
  done
  echo "  timed out waiting for the screen to show: $want" >&2
  "$read" | tail -n 15 | sed 's/^/  | /' >&2
  return 1
}

# Waits up to SECONDS (5) for the screen to show a fixed string.
sh_wait_screen() { sh_wait_for sh_screen "$1" "${2:-5}"; }

# Waits for a file to exist, as long as the shell lives.
sh_wait_file() {
  local file=$1 deadline=$((SECONDS + ${2:-10}))
  while ((SECONDS < deadline)); do
    [ -e "$file" ] && return 0
    sh_alive || {
      echo "  the $SH_KIND shell ended:" >&2
      sh_screen | tail -n 15 | sed 's/^/  | /' >&2
      return 1
    }
    sleep 0.02
  done
  echo "  timed out waiting for $file" >&2
  sh_screen | tail -n 15 | sed 's/^/  | /' >&2
  return 1
}

# Types a command line (without Enter).
sh_type() { tm send-keys -t "$SH_SESSION" -l -- "$1" 2>/dev/null; }
sh_keys() { tm send-keys -t "$SH_SESSION" "$@" 2>/dev/null; }

# Types LINE, framed so that its output on the screen starts after a line
# "@step-N@" and, once sh_go has typed the rest and Enter, its status and the
# shell's directory afterwards land in files. MODE plain runs LINE as typed,
# so errexit applies to it; MODE try runs it as an if condition, for lines
# that fail. Only builtins record, so the user's functions named like
# commands do not get in the way. Sets STEP_FILE (the files' common start).
sh_begin() {
  local mode=$1 line=$2
  SH_STEP=$((SH_STEP + 1))
  STEP_FILE="$SH_DIR/step.$SH_STEP"
  # The POSIX shells have no builtin: there the user's profile leaves
  # command alone, which they give no way past.
  local builtin=builtin
  case $SH_KIND in dash | ksh | mksh) builtin='\command' ;; esac
  local record="$builtin pwd >$STEP_FILE.pwd; $builtin echo >$STEP_FILE.done"
  local head="$builtin echo @step-$SH_STEP@; "
  # elvish throws where a command fails, and keeps the directory in $pwd;
  # xonsh runs the line as a command whose pipeline tells its status; tcsh
  # has no pwd of its own.
  if [ "$SH_KIND" = elvish ]; then
    sh_type "builtin:echo @step-$SH_STEP@; try { $line"
    SH_TAIL="; builtin:echo 0 >$STEP_FILE.rc } catch { builtin:echo 1 >$STEP_FILE.rc }"
    SH_TAIL+="; builtin:echo \$pwd >$STEP_FILE.pwd; builtin:echo >$STEP_FILE.done"
  elif [ "$SH_KIND" = xonsh ]; then
    sh_type "print('@step-$SH_STEP@'); __step = ![$line"
    SH_TAIL="]; print(__step.returncode, file=open('$STEP_FILE.rc', 'w'))"
    SH_TAIL+="; __step = open('$STEP_FILE.pwd', 'wb').write(__import__('os').getcwdb() + b'\\n')"
    SH_TAIL+="; open('$STEP_FILE.done', 'w').close()"
  elif [ "$SH_KIND" = tcsh ]; then
    sh_type "echo @step-$SH_STEP@; $line"
    SH_TAIL="; echo \$status >$STEP_FILE.rc; /bin/pwd >$STEP_FILE.pwd; echo >$STEP_FILE.done"
  elif [ "$SH_KIND" = fish ]; then
    sh_type "$head$line"
    SH_TAIL="; builtin echo \$status >$STEP_FILE.rc; $record"
  elif [ "$mode" = try ]; then
    sh_type "${head}if $line"
    SH_TAIL="; then $builtin echo 0; else $builtin echo \"\$?\"; fi >$STEP_FILE.rc; $record"
  else
    sh_type "$head$line"
    SH_TAIL="; $builtin echo \"\$?\" >$STEP_FILE.rc; $record"
  fi
}

sh_go() {
  sh_type "$SH_TAIL"
  sh_keys Enter
}

# Waits up to SECONDS (10) for the line begun last to finish; sets RC and
# PWD_FILE.
# shellcheck disable=SC2120 # most lines take the usual deadline
sh_end() {
  RC=""
  PWD_FILE="$STEP_FILE.pwd"
  sh_wait_file "$STEP_FILE.done" "${1:-10}" || return 1
  RC=$(cat "$STEP_FILE.rc")
}

# Runs one framed line: sh_run plain|try LINE.
sh_run() {
  sh_begin "$1" "$2"
  sh_go
  sh_end
}

# Tab, as each shell takes it. sh_tab_run types LINE, completes it with
# Tab and runs what the line then holds, framed as sh_run frames it, and
# sets TABBED to the line as it ran; sh_tab_begin and sh_tab_end are its
# two halves, for a line that opens the chooser in between. sh_tab_complete
# types TEXT and completes it in place with one Tab. sh_tab_list asks for
# the list of completions: bash shows it at a second Tab, and so does zsh
# without its completion system (SH_COMPCTL=1), where compctl completes.
# sh_clear_line empties the line again (and closes fish's list).
sh_tab_run() {
  sh_tab_begin "$1"
  sh_tab_end
}
sh_tab_begin() {
  sh_begin plain "$1"
  sh_keys Tab
  sh_go
}
# shellcheck disable=SC2120 # most lines take the usual deadline
sh_tab_end() {
  sh_end "$@"
  TABBED=$(sh_screen | grep -aF "@step-$SH_STEP@;")
}
sh_tab_complete() {
  sh_type "$1"
  sh_keys Tab
}
sh_tab_list() {
  sh_keys Tab
  if [ "$SH_KIND" = bash ] || [ "${SH_COMPCTL:-}" = 1 ]; then sh_keys Tab; fi
}
sh_clear_line() {
  sh_keys C-u
  [ "$SH_KIND" != fish ] || sh_keys Escape C-u
}

# The line sh_tab_run ran was WANT (zsh takes back the space it adds when
# ; is typed): tabbed_to WANT. tab_changed TYPED: it was not what was typed.
tabbed_to() {
  [[ $TABBED == *"$1"?(" ")"; builtin echo"* ]] && return 0
  echo "  the line ran as [$TABBED], not [$1]" >&2
  return 1
}
tab_changed() {
  [[ $TABBED != *"$1; builtin echo"* ]] && return 0
  echo "  Tab left [$1] as it was" >&2
  return 1
}

# What the line run last showed on the screen, after its frame.
sh_output() {
  sh_screen | awk -v start="@step-$SH_STEP@" 'f { print } $0 == start { f = 1 }'
}

# Waits up to 5 s for what came on the screen after the last line's frame
# to show a fixed string.
sh_wait_output() { sh_wait_for sh_output "$1" 5; }

# The output of the line run last holds a fixed string.
shows() {
  sh_output | grep -qF -- "$1" && return 0
  echo "  the screen does not show: $1" >&2
  sh_output | tail -n 10 | sed 's/^/  | /' >&2
  return 1
}

# Where the line run last left the shell: its pwd, byte for byte.
ended_in() { same_bytes "$PWD_FILE" "$1"$'\n'; }

# Whether process PID descends from this script or from its tmux server.
# The same build's programs with the same words may run for another suite
# at once (the fish one has the same cases), or be left by a run killed
# before it could end its tmux server: signalling one of those tests
# nothing of ours.
#   ours PID
ours() {
  local pid=$1 server stat
  server=$(tm display-message -p '#{pid}' 2>/dev/null)
  while ((pid > 1)); do
    if [ "$pid" = $$ ] || [ "$pid" = "$server" ]; then return 0; fi
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
    # The name in parentheses may hold spaces; the parent follows the state.
    stat=${stat##*) }
    read -r _ pid _ <<<"$stat"
  done
  return 1
}

# Waits for a running program of ours (the executable PROGRAM) whose words
# hold WORDS, and, when WAIT is given, that sleeps in a kernel function
# (/proc/PID/wchan) WAIT matches (an extended regular expression); sets
# FOUND_PID. wait_for_process PROGRAM WORDS [WAIT]
wait_for_process() {
  local program=$1 words=$2 wait=${3-} deadline=$((SECONDS + 10)) f pid
  FOUND_PID=""
  while ((SECONDS < deadline)); do
    for f in /proc/[0-9]*/cmdline; do
      pid=${f#/proc/}
      pid=${pid%/cmdline}
      [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$program" ] || continue
      [[ $(tr '\0' ' ' <"$f" 2>/dev/null) == *"$words"* ]] || continue
      ours "$pid" || continue
      [ -z "$wait" ] || [[ $(cat "/proc/$pid/wchan" 2>/dev/null) =~ ^($wait)$ ]] || continue
      FOUND_PID=$pid
      return 0
    done
    sleep 0.02
  done
  echo "  no $program running with [$words]${wait:+ waiting in $wait}" >&2
  return 1
}

# Paths, one a line, as index lines.
index_lines() { tr / '\134'; }

# A path as an index line.
index_line() { printf '%s\n' "$1" | index_lines; }

# A word the shell of SH_KIND reads back as these exact bytes.
shell_word() {
  if [ "$SH_KIND" != fish ]; then
    printf '%q' "$1"
    return
  fi
  # Every byte but letters and digits as \xHH, which fish reads as that byte.
  local LC_ALL=C out="" i c hex
  for ((i = 0; i < ${#1}; i++)); do
    c=${1:i:1}
    if [[ $c == [A-Za-z0-9] ]]; then
      out+=$c
    else
      printf -v hex '%02x' "'$c"
      out+="\\x$hex"
    fi
  done
  printf '%s' "$out"
}
