# Drives programs in a private tmux server at a fixed size. Sourced by the
# end-to-end tests; every wait polls the screen against a deadline.
set -u

E2E_SOCKET="vorlix-e2e-$$-$RANDOM"
E2E_DIR=$(mktemp -d)
E2E_PASSED=0
E2E_FAILED=0
E2E_SESSION=0

e2e_cleanup() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null
  # A server ended by kill-server can leave its socket behind.
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCKET"
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT
. "$(dirname "${BASH_SOURCE[0]}")/decoys.sh"
make_decoys "$E2E_DIR/decoys"
export PATH="$DECOY_BIN:$PATH"

tm() { tmux -L "$E2E_SOCKET" "$@"; }

# A session that outlives every test's, so that closing a test's last pane
# never ends the server under the next new-session.
tm -f /dev/null new-session -d -s keeper -x 80 -y 25 "sleep 3600"

# Starts a new session running `script` (a file) with the given environment
# assignments; sets SESSION.
start_session() {
  local script=$1
  shift
  E2E_SESSION=$((E2E_SESSION + 1))
  SESSION="s$E2E_SESSION"
  tm -f /dev/null new-session -d -s "$SESSION" -x 80 -y 25 \
    "env -i PATH=$DECOY_BIN:/usr/bin:/bin XDG_DATA_DIRS=$DECOY_DATA HOME=$E2E_DIR $* bash --norc --noprofile $script; sleep 600"
  tm set-option -t "$SESSION" -g remain-on-exit on 2>/dev/null
}

screen_text() { tm capture-pane -p -t "$SESSION" 2>/dev/null; }

# Waits up to 5 s (or the given seconds) for the screen to show a fixed string.
wait_for() {
  local want=$1 deadline=$((SECONDS + ${2:-5}))
  while ((SECONDS < deadline)); do
    screen_text | grep -qF -- "$want" && return 0
    sleep 0.05
  done
  echo "  timed out waiting for: $want" >&2
  screen_text | sed 's/^/  | /' >&2
  return 1
}

# Waits up to 5 s for a fixed string to be gone from the screen.
wait_gone() {
  local gone=$1 deadline=$((SECONDS + 5))
  while ((SECONDS < deadline)); do
    screen_text | grep -qF -- "$gone" || return 0
    sleep 0.05
  done
  echo "  still on the screen: $gone" >&2
  screen_text | sed 's/^/  | /' >&2
  return 1
}

# Waits until the pane has the given size.
wait_for_size() {
  local want="$1x$2" deadline=$((SECONDS + ${3:-5}))
  while ((SECONDS < deadline)); do
    [ "$(tm display-message -p -t "$SESSION" '#{pane_width}x#{pane_height}')" = "$want" ] && return 0
    sleep 0.05
  done
  echo "  timed out waiting for a pane of $want" >&2
  return 1
}

wait_for_file() {
  local file=$1 deadline=$((SECONDS + ${2:-5}))
  while ((SECONDS < deadline)); do
    [ -s "$file" ] && return 0
    sleep 0.05
  done
  echo "  timed out waiting for $file" >&2
  return 1
}

keys() { tm send-keys -t "$SESSION" "$@"; }

cursor_at() { tm display-message -p -t "$SESSION" '#{cursor_x},#{cursor_y}'; }

# Waits up to 5 s for the cursor to stand at "x,y".
wait_for_cursor() {
  local want=$1 deadline=$((SECONDS + 5))
  while ((SECONDS < deadline)); do
    [ "$(cursor_at)" = "$want" ] && return 0
    sleep 0.05
  done
  same "$(cursor_at)" "$want"
}

check() {
  local what=$1
  shift
  if "$@"; then
    E2E_PASSED=$((E2E_PASSED + 1))
  else
    E2E_FAILED=$((E2E_FAILED + 1))
    echo "FAILED: $what" >&2
  fi
}

same() { [ "$1" = "$2" ] || { printf '  expected [%s]\n  got      [%s]\n' "$2" "$1" >&2; return 1; }; }

e2e_summary() {
  echo "$E2E_PASSED passed, $E2E_FAILED failed"
  [ "$E2E_FAILED" = 0 ]
}

# Starts a new session running a command line (a shell, say); sets SESSION.
start_command() {
  E2E_SESSION=$((E2E_SESSION + 1))
  SESSION="s$E2E_SESSION"
  tm -f /dev/null new-session -d -s "$SESSION" -x 80 -y 25 "$*"
}

# Types a command line into the session and presses Enter.
type_line() {
  tm send-keys -t "$SESSION" -l -- "$1"
  tm send-keys -t "$SESSION" Enter
}

# Writes DIR/run.sh, a pane script that makes the real call as a calling
# script does: the terminal's modes before, a marker line, the program on
# $INDEX with standard input and output redirected and standard error
# captured by $(...), then its status, result and the modes after, each to a
# file. SETUP runs in the shell first, inside single quotes (say, trap "" HUP;); RUNNER goes in
# front of the program (say, a valgrind command).
#   make_call DIR NAME [PROGRAM] [SETUP] [RUNNER]
make_call() {
  local dir=$1 name=$2 prog=${3:-$VORLIXCMP} setup=${4-} runner=${5-}
  mkdir -p "$dir"
  cat >"$dir/run.sh" <<SCRIPT
stty -g >"$dir/modes-before"
echo "MARKER-BEFORE-CALL"
r=\$(sh -c '$setup echo \$\$ >"$dir/pid"; exec $runner "$prog" "$INDEX" "$name"' 2>&1 >"$dir/stdout" </dev/null)
echo \$? >"$dir/status"
printf '%s' "\$r" >"$dir/result"
stty -g >"$dir/modes-after"
echo "CALL-ENDED"
SCRIPT
}

# Makes the call for "doc" in a new session and waits for the window.
#   open_chooser WHAT DIR ENV [SECONDS] [PROGRAM] [SETUP] [RUNNER]
open_chooser() {
  local what=$1 dir=$2 env=$3 seconds=${4:-5}
  make_call "$dir" doc "${5-}" "${6-}" "${7-}"
  start_session "$dir/run.sh" "$env"
  check "$what: window appears" wait_for "Vorlix v2.31" "$seconds"
}
