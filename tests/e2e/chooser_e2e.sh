#!/usr/bin/env bash
# The chooser on a real terminal: tmux runs the program as the calling
# script does, with standard input and output redirected and standard error
# captured by $(...).
VORLIXCMP=$1
. "$(dirname "$0")/harness.sh"

INDEX="$E2E_DIR/index"
{
  for i in 01 02 03 04 05; do printf 'C:\\WORK\\DOC%s\r\n' "$i"; done
  printf 'C:\\%s\\DOCLONG\r\n' "$(printf 'x%.0s' $(seq 1 90))"
  printf 'C:\\TOOLS\r\n'
} >"$INDEX"

#   run_pick WHAT ENV KEYS RESULT [STATUS] [SETUP]
run_pick() {
  local what=$1 env=$2 send=$3 want=$4 status=${5:-1} setup=${6-}
  local dir
  dir=$(mktemp -d "$E2E_DIR/case.XXXXXX")
  open_chooser "$what" "$dir" "$env" 5 "" "$setup"
  check "$what: first entry shown" wait_for "C:\\WORK\\DOC01"
  # shellcheck disable=SC2086
  keys $send
  check "$what: call ends" wait_for "CALL-ENDED"
  check "$what: status" same "$(cat "$dir/status")" "$status"
  check "$what: result" same "$(cat "$dir/result")" "$want"
  check "$what: nothing on standard output" same "$(cat "$dir/stdout")" ""
  check "$what: window gone" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -p -t '$SESSION' | grep -q Vorlix"
  # Without an alternate screen the user's screen is cleared instead.
  case $env in
    *TERM=linux*) check "$what: screen cleared" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -p -t '$SESSION' | grep -q MARKER-BEFORE-CALL" ;;
    *) check "$what: screen restored" wait_for MARKER-BEFORE-CALL ;;
  esac
  check "$what: terminal modes back" same "$(cat "$dir/modes-after")" "$(cat "$dir/modes-before")"
}

UTF8="TERM=xterm-256color LANG=C.UTF-8"

# Keys typed while the caller starts the program: the line discipline has
# already turned Enter's CR into LF, and the chooser still takes it as Enter.
# The pane script holds the call until the keys are echoed.
dir="$E2E_DIR/typed-ahead"
make_call "$dir" doc "" "while [ ! -e '$dir/go' ]; do sleep 0.05; done;"
start_session "$dir/run.sh" "$UTF8"
check "typed ahead: call waits" wait_for MARKER-BEFORE-CALL
keys Down Down Enter
check "typed ahead: keys echoed" wait_for "^[[B^[[B"
touch "$dir/go"
check "typed ahead: call ends" wait_for CALL-ENDED
check "typed ahead: Enter picks" same "$(cat "$dir/result")" 'C:\WORK\DOC03'
run_pick "Enter, UTF-8" "$UTF8" "Enter" 'C:\WORK\DOC01'

# The cursor comes back where it stood, column included: a calling script
# may go on writing on the same line. The list has scrolled first, and the
# call ends by its keys, by an ending signal or by a crash. The user's
# screen is back where the terminal has an alternate screen, cleared where
# it has none, and where GNU screen ignores its alternate screen (altscreen
# off) only what the window covered is cleared. While the list is open the hidden cursor waits at
# the top left, so that a terminal that is made smaller keeps what lies
# above it. The pane script holds its own output until the cursor has
# been read.
INDEX42="$E2E_DIR/index42"
for i in $(seq -w 1 42); do printf 'C:\\PROJ\\PROJ%s\r\n' "$i"; done >"$INDEX42"
# shellcheck disable=SC2046
DOWN18=$(printf 'Down %.0s' $(seq 1 18))

#   cursor_script DIR [SETUP]: writes DIR/run.sh, which calls the program
#   after 9 columns of text on its line; SETUP runs in the shell first
cursor_script() {
  local dir=$1 setup=${2-}
  mkdir -p "$dir"
  cat >"$dir/run.sh" <<SCRIPT
exec 2>/dev/null
echo MARKER-BEFORE-CALL
printf 'mid-line>'
sh -c '$setup ulimit -c 0; echo \$\$ >"$dir/pid"; exec "$VORLIXCMP" "$INDEX42" proj' 2>"$dir/result" >"$dir/stdout" </dev/null
echo \$? >"$dir/status"
while [ ! -e "$dir/go" ]; do sleep 0.05; done
echo
echo CALL-ENDED
SCRIPT
}

# The part of a cursor case after the session has started; SCREEN says what
# the user's screen is after: restored (the default), cleared or kept (the
# window erased, the marker line above it still there); RESIZE "open" makes
# the pane smaller and larger again while the list is open, a size (WxH)
# makes it that small while the list is open and 80x25 again once it has
# closed, when what the terminal kept of the smaller screen comes back.
#   cursor_steps WHAT DIR [SIGNAL] [SCREEN] [RESIZE]
cursor_steps() {
  local what=$1 dir=$2 sig=${3-} after=${4:-restored} resize=${5-}
  check "$what: window appears" wait_for "Vorlix v2.31"
  check "$what: hidden cursor parked at the top left" wait_for_cursor "0,0"
  # shellcheck disable=SC2086
  keys $DOWN18
  check "$what: list scrolled" wait_for 'PROJ21'
  check "$what: cursor parked after a key" wait_for_cursor "0,0"
  case $resize in
    open)
      tm resize-window -t "$SESSION" -x 60 -y 20
      check "$what: smaller" wait_for_size 60 20
      sleep 0.2
      tm resize-window -t "$SESSION" -x 80 -y 25
      check "$what: larger again" wait_for_size 80 25
      sleep 0.2
      ;;
    ?*)
      tm resize-window -t "$SESSION" -x "${resize%x*}" -y "${resize#*x}"
      check "$what: smaller" wait_for_size "${resize%x*}" "${resize#*x}"
      sleep 0.2
      ;;
  esac
  if [ -n "$sig" ]; then kill -s "$sig" "$(cat "$dir/pid")"; else keys Escape; fi
  check "$what: call ends" wait_for_file "$dir/status"
  if [ -n "$resize" ] && [ "$resize" != open ]; then
    sleep 0.2
    tm resize-window -t "$SESSION" -x 80 -y 25
    check "$what: larger once closed" wait_for_size 80 25
    sleep 0.2
  fi
  # Cleared after a resize, GNU screen's screen has no line left to show
  # the place by: its saved cursor keeps the column, the row as screen
  # moved it with the lines it dropped and took back. Narrower than the
  # column, the cursor goes where screen's rewrap of that line puts it.
  if [ "$after" = cleared ] && [ -n "$resize" ]; then
    case $resize in
      open | 80x*) check "$what: back in its column" bash -c "tmux -L '$E2E_SOCKET' display-message -p -t '$SESSION' '#{cursor_x}' | grep -qx 9" ;;
    esac
  else
    check "$what: back in its row and column" wait_for_cursor "9,1"
  fi
  check "$what: shown" same "$(tm display-message -p -t "$SESSION" '#{cursor_flag}')" 1
  check "$what: no list left" wait_gone "PROJ"
  check "$what: no frame left" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -p -t '$SESSION' | grep -q '[│┌└]'"
  case $after in
    cleared) check "$what: screen cleared" same "$(screen_text | grep -c .)" 0 ;;
    *) check "$what: the line before the call" same "$(screen_text | sed -n 1p)" MARKER-BEFORE-CALL ;;
  esac
  check "$what: nothing handed back" same "$(cat "$dir/result")" ""
  touch "$dir/go"
  check "$what: the script goes on" wait_for CALL-ENDED
}

#   cursor_case WHAT ENV [SIGNAL] [SCREEN]
cursor_case() {
  local what=$1 env=$2 sig=${3-} after=${4-} dir
  dir=$(mktemp -d "$E2E_DIR/cursor.XXXXXX")
  cursor_script "$dir"
  start_session "$dir/run.sh" "$env"
  cursor_steps "$what" "$dir" "$sig" "$after"
}
cursor_case "cursor" "$UTF8"
cursor_case "cursor, TERM=tmux-256color" "TERM=tmux-256color LANG=C.UTF-8"
cursor_case "cursor, TERM=screen-256color" "TERM=screen-256color LANG=C.UTF-8"
cursor_case "cursor, TERM=screen" "TERM=screen LANG=C.UTF-8"
cursor_case "cursor, TERM=tmux-256color, C locale" "TERM=tmux-256color LANG=C"
cursor_case "cursor after SIGTERM" "$UTF8" TERM
cursor_case "cursor after a crash" "$UTF8" SEGV
# No alternate screen: the Linux console, vt100, ansi (which has no saved
# cursor either, and is asked where its cursor stands).
for term in linux vt100 ansi; do
  cursor_case "cursor, TERM=$term" "TERM=$term LANG=C.UTF-8" "" cleared
done
cursor_case "cursor, TERM=linux, SIGTERM" "TERM=linux LANG=C.UTF-8" TERM cleared

# GNU screen inside the tmux pane, its alternate screen on or off (off is
# its default): what tmux shows is screen's window. With it off screen
# ignores the alternate screen whatever TERM says inside it (a screenrc's
# term line often makes it xterm-256color), and keeps in its history what
# a clear of the screen takes away, to give it back when the window grows.
# screen runs with a folder of its own for its sockets and ends with the
# pane.
#   gnu_screen_case WHAT TERM on|off [SIGNAL] [SETUP] [RESIZE]
gnu_screen_case() {
  local what=$1 term=$2 alt=$3 sig=${4-} setup=${5-} resize=${6-} dir
  dir=$(mktemp -d "$E2E_DIR/gnu.XXXXXX")
  local after=restored
  [ "$alt" = off ] && after=kept
  # A resize makes screen rewrap its lines: the whole screen is cleared.
  [ "$alt" = off ] && [ -n "$resize" ] && after=cleared
  cursor_script "$dir" "$setup"
  mkdir -m 700 "$dir/sockets"
  printf 'altscreen %s\nstartup_message off\nautodetach off\nterm %s\n' "$alt" "$term" >"$dir/screenrc"
  printf 'env -i PATH=/usr/bin:/bin HOME=%s TERM=%s LANG=C.UTF-8 bash --norc --noprofile %s\nsleep 600\n' \
    "$E2E_DIR" "$term" "$dir/run.sh" >"$dir/window.sh"
  start_command env -i PATH=/usr/bin:/bin HOME="$E2E_DIR" SCREENDIR="$dir/sockets" TERM=xterm-256color \
    LANG=C.UTF-8 screen -c "$dir/screenrc" -S "vorlix-e2e-$$" sh "$dir/window.sh"
  cursor_steps "$what" "$dir" "$sig" "$after" "$resize"
  SCREENDIR="$dir/sockets" screen -S "vorlix-e2e-$$" -X quit >/dev/null 2>&1
}
NATIVE='export VORLIX_ENGINE_FACE=native:$PPID;'
gnu_screen_case "GNU screen" screen on
for term in screen-256color xterm-256color; do
  gnu_screen_case "GNU screen, TERM=$term" "$term" on
  gnu_screen_case "GNU screen, altscreen off, TERM=$term" "$term" off
  gnu_screen_case "GNU screen, altscreen off, TERM=$term, vorlix's face" "$term" off "" "$NATIVE"
  gnu_screen_case "GNU screen, altscreen off, TERM=$term, 80x10 while open" "$term" off "" "" 80x10
  gnu_screen_case "GNU screen, altscreen on, TERM=$term, resized" "$term" on "" "" open
done
gnu_screen_case "GNU screen, altscreen off" screen off
gnu_screen_case "GNU screen, altscreen off, SIGTERM" screen off TERM
gnu_screen_case "GNU screen, altscreen off, resized" screen off "" "" open
gnu_screen_case "GNU screen, altscreen off, vorlix's face resized" screen off "" "$NATIVE" open
gnu_screen_case "GNU screen, altscreen off, vorlix's face, 80x10 while open" screen off "" "$NATIVE" 80x10
gnu_screen_case "GNU screen, altscreen off, 8x5 while open" screen off "" "" 8x5
gnu_screen_case "GNU screen, altscreen on, resized" screen on "" "" open

# A resize while the list is open: tmux reflows the user's screen, so a
# line that wrapped at 80 columns takes one row at 120, and the cursor's
# row with it; the cursor comes back where the terminal now shows its
# place, in both faces, and also when the pane is made narrower again.
#   reflow_case WHAT WIDTH... [-- SETUP]
reflow_case() {
  local what=$1 dir setup=""
  dir=$(mktemp -d "$E2E_DIR/reflow.XXXXXX")
  shift
  local widths=()
  while (($#)) && [ "$1" != -- ]; do widths+=("$1"); shift; done
  (($#)) && setup=$2
  mkdir -p "$dir"
  cat >"$dir/run.sh" <<SCRIPT
exec 2>/dev/null
echo MARKER-BEFORE-CALL
echo $(printf 'w%.0s' $(seq 1 100))
printf 'mid-line>'
sh -c '$setup echo \$\$ >"$dir/pid"; exec "$VORLIXCMP" "$INDEX42" proj' 2>"$dir/result" >"$dir/stdout" </dev/null
echo \$? >"$dir/status"
while [ ! -e "$dir/go" ]; do sleep 0.05; done
echo
echo CALL-ENDED
SCRIPT
  start_session "$dir/run.sh" "$UTF8"
  check "$what: window appears" wait_for "Vorlix v2.31"
  local w
  for w in "${widths[@]}"; do
    tm resize-window -t "$SESSION" -x "$w" -y 25
    check "$what: $w columns" wait_for_size "$w" 25
  done
  keys Escape
  check "$what: call ends" wait_for_file "$dir/status"
  local last=${widths[${#widths[@]}-1]} row=3
  ((last >= 100)) && row=2
  check "$what: the cursor where its place now is" wait_for_cursor "9,$row"
  check "$what: the wrapped line whole" same "$(screen_text | sed -n 2,3p | tr -d '\n' | tr -d ' ' | sed 's/mid-line>//')" \
    "$(printf 'w%.0s' $(seq 1 100))"
  touch "$dir/go"
  check "$what: the script goes on" wait_for CALL-ENDED
}
reflow_case "reflow, wider" 120
reflow_case "reflow, wider then narrower" 120 90
reflow_case "reflow, vorlix's face" 120 -- 'export VORLIX_ENGINE_FACE=native:$PPID;'

# Job control in an interactive shell: the chooser stopped from outside
# (SIGSTOP gives it no say; SIGTSTP lets it give the terminal back first),
# then fg. The chooser takes the terminal again, its modes and its screen,
# and paints the whole window anew over whatever the shell wrote meanwhile.
#   job_control_case SHELL SIGNAL SAYS (the shell's word for a stopped job)
job_control_case() {
  local sh=$1 sig=$2 says=$3 what="$1, SIG$2, fg" dir
  dir=$(mktemp -d "$E2E_DIR/job.XXXXXX")
  local cmd=(bash --norc --noprofile -i)
  [ "$sh" = zsh ] && cmd=(zsh -f -i)
  mkdir -p "$dir"
  start_command env -i PATH=/usr/bin:/bin HOME="$dir" TERM=xterm-256color LANG=C.UTF-8 \
    "PS1='PROMPT> '" "${cmd[@]}"
  check "$what: prompt" wait_for "PROMPT>"
  type_line "sh -c 'echo \$\$ >$dir/pid; exec $VORLIXCMP $INDEX42 proj' 2>$dir/result"
  check "$what: window appears" wait_for "Vorlix v2.31"
  check "$what: first frame" wait_for "┤  1%├┐"
  kill -s "$sig" "$(cat "$dir/pid")"
  check "$what: the shell has the terminal" wait_for "$says"
  type_line fg
  check "$what: repainted" wait_gone "$says"
  check "$what: the shell's lines gone" wait_gone "PROMPT>"
  check "$what: window back" wait_for "Vorlix v2.31"
  keys Down
  check "$what: keys read again" wait_for "┤  3%├┐"
  check "$what: nothing echoed" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -p -t '$SESSION' | grep -qF '^['"
  keys Enter
  check "$what: window gone" wait_gone "Vorlix v2.31"
  check "$what: picks" same "$(cat "$dir/result")" 'C:\PROJ\PROJ02'
  check "$what: prompt again" wait_for "PROMPT>"
}
job_control_case bash STOP Stopped
job_control_case bash TSTP Stopped
job_control_case zsh STOP suspended
job_control_case zsh TSTP suspended

# One write a frame: the first frame and a PgDn each reach the terminal
# with one call, as does the way back after. (xterm is not asked where its
# cursor stands: its alternate screen keeps the place.)
# Counted where the system call is made, with strace; reads of the
# terminal separate the frames.
if strace -o /dev/null true 2>/dev/null; then
  dir="$E2E_DIR/writes"
  INDEX=$INDEX42 make_call "$dir" proj "" "" "strace -o $dir/trace -e trace=openat,read,write"
  start_session "$dir/run.sh" "$UTF8"
  check "writes: first frame" wait_for "┤  1%├┐"
  keys PageDown
  check "writes: PgDn shown" wait_for "┤ 46%├┐"
  keys Escape
  check "writes: ends" wait_for CALL-ENDED
  # Writes to the terminal the chooser draws on, between its reads.
  per_read=$(awk '
    /openat\(.*"\/dev\/tty", O_RDWR/ { split($0, a, "= "); tty = a[2] + 0 }
    tty && $0 ~ "^write\\(" tty "," { n++ }
    tty && $0 ~ "^read\\(" tty "," { printf "%d ", n; n = 0 }
    END { printf "%d", n }' "$dir/trace")
  check "writes: one a frame" same "$per_read" "1 1 1"
else
  echo "writes per frame not counted: strace cannot trace here" >&2
fi

run_pick "Down Down Space" "$UTF8" "Down Down Space" 'C:\WORK\DOC03'
run_pick "Esc" "$UTF8" "Down Escape" ''
LONG="C:\\$(printf 'x%.0s' $(seq 1 90))\\DOCLONG"
run_pick "Ctrl+End" "$UTF8" "C-End Enter" "$LONG"
run_pick "Ctrl+Home" "$UTF8" "PageDown C-Home Enter" 'C:\WORK\DOC01'
run_pick "PgDn PgUp" "$UTF8" "PageDown PageUp Down Enter" 'C:\WORK\DOC02'
run_pick "Ctrl+PgDn" "$UTF8" "C-PageDown Up Enter" 'C:\WORK\DOC05'
run_pick "Ctrl+PgUp" "$UTF8" "C-PageDown C-PageUp Enter" 'C:\WORK\DOC01'
run_pick "Down Up" "$UTF8" "Down Down Up Enter" 'C:\WORK\DOC02'
run_pick "sideways keys" "$UTF8" "C-End End Left Home Right Enter" "$LONG"
run_pick "LF typed in the chooser is no Enter" "$UTF8" "C-j Down Enter" 'C:\WORK\DOC02'
run_pick "keys that do nothing" "$UTF8" "F1 Insert Delete Tab BSpace a C-Left M-x Enter" 'C:\WORK\DOC01'
# Ctrl+C cancels: the terminal comes back, then the process dies by SIGINT.
run_pick "Ctrl+C" "$UTF8" "Down C-c" '' 130
run_pick "Ctrl+C, SIGINT ignored by the caller" "$UTF8" "C-c Down Enter" 'C:\WORK\DOC02' 1 'trap "" INT;'
run_pick "C locale" "TERM=xterm LANG=C LC_ALL=C" "Down Enter" 'C:\WORK\DOC02'
run_pick "TERM=screen" "TERM=screen LANG=C.UTF-8" "Down C-End C-Home Enter" 'C:\WORK\DOC01'
run_pick "TERM=tmux-256color" "TERM=tmux-256color LANG=C.UTF-8" "End Down Enter" 'C:\WORK\DOC02'
run_pick "TERM=linux, no alternate screen" "TERM=linux LANG=C.UTF-8" "Down Enter" 'C:\WORK\DOC02'

# What the window looks like, glyph by glyph, in both locales.
look() {
  local what=$1 env=$2
  local dir
  dir=$(mktemp -d "$E2E_DIR/look.XXXXXX")
  open_chooser "$what" "$dir" "$env"
  check "$what: right marker" wait_for "$(printf 'x%.0s' $(seq 1 20))$right$vert"
  check "$what: top frame line" same "$(screen_text | sed -n 3p)" "$top"
  check "$what: highlight colours" bash -c "tmux -L '$E2E_SOCKET' capture-pane -p -e -t '$SESSION' | sed -n 4p | grep -q $'\e\\[.*46m'"
  keys C-End End
  check "$what: left marker after End" wait_for "$vert${left}xxxx"
  keys Escape
  check "$what: ends" wait_for "CALL-ENDED"
}
# The top line on 80 columns: 30 lines left of the title, 24 right of it.
rule() { printf '─%.0s' $(seq "$1"); }
top="  ┌$(rule 30)┤Vorlix v2.31├$(rule 24)┤  1%├┐"
left="←" right="→" vert="│"
look "UTF-8" "$UTF8"
# Without UTF-8 the frame comes from the terminal's line-drawing set, which
# tmux reports by the letters that select them; the markers are plain ASCII,
# also where that set has arrows of its own (screen's and tmux's).
top="  lqqqqqqqqqqqqqqqqqqqqqqqqqqqqqquVorlix v2.31tqqqqqqqqqqqqqqqqqqqqqqqqu  1%tk"
left="<" right=">" vert="x"
look "C locale" "TERM=xterm-256color LANG=C"
look "C locale, TERM=screen" "TERM=screen LANG=C"

# Without colours the highlight is reverse video, on its row only.
dir="$E2E_DIR/mono"
open_chooser monochrome "$dir" "TERM=vt100 LANG=C.UTF-8"
check "monochrome: highlight reversed" bash -c "tmux -L '$E2E_SOCKET' capture-pane -p -e -t '$SESSION' | sed -n 4p | grep -q $'\e\\[7m'"
check "monochrome: other rows plain" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -p -e -t '$SESSION' | sed -n 5p | grep -q $'\e\\[7m'"
keys Enter
check "monochrome: picks" wait_for "CALL-ENDED"

# A terminal that cannot show the window.
no_window() {
  local what=$1 env=$2 says=$3
  local dir
  dir=$(mktemp -d "$E2E_DIR/nowin.XXXXXX")
  make_call "$dir" doc
  start_session "$dir/run.sh" "$env"
  check "$what: ends" wait_for "CALL-ENDED"
  check "$what: status" same "$(cat "$dir/status")" 1
  check "$what: nothing handed back" same "$(cat "$dir/result")" ""
  check "$what: says why" same "$(cat "$dir/stdout")" "vorlixcmp: cannot show the list of matches: $says."
}
no_window "TERM=dumb" "TERM=dumb" "the terminal cannot position the cursor"
no_window "TERM unset" "" "TERM is not set"
no_window "TERM unknown" "TERM=no-such-terminal" "the terminal type is unknown"

# Signals while the chooser waits: the terminal comes back, the process
# dies by the signal, nothing reaches standard error.
signal_case() {
  local sig=$1 code=$2
  local dir
  dir=$(mktemp -d "$E2E_DIR/sig.XXXXXX")
  open_chooser "SIG$sig" "$dir" "$UTF8"
  kill -s "$sig" "$(cat "$dir/pid")"
  check "SIG$sig: call ends" wait_for "CALL-ENDED"
  check "SIG$sig: status" same "$(cat "$dir/status")" "$code"
  check "SIG$sig: nothing on standard error" same "$(cat "$dir/result")" ""
  check "SIG$sig: modes back" same "$(cat "$dir/modes-after")" "$(cat "$dir/modes-before")"
  check "SIG$sig: screen back" wait_for "MARKER-BEFORE-CALL"
}
signal_case TERM 143
signal_case INT 130

# A resize while the chooser is open repaints it; shrinking below the
# window does no harm. tmux drops rows and columns that no longer fit, so
# the frame is back after the pane grows again only if the chooser repainted.
dir="$E2E_DIR/resize"
open_chooser resize "$dir" "$UTF8"
check "resize: indicator shown" wait_for "┤  1%├┐"
tm resize-window -t "$SESSION" -x 60 -y 12
check "resize: shrunk" wait_for_size 60 12
tm resize-window -t "$SESSION" -x 5 -y 3
check "resize: tiny" wait_for_size 5 3
tm resize-window -t "$SESSION" -x 80 -y 25
check "resize: repainted" wait_for "┤  1%├┐"
keys Down Enter
check "resize: still picks" wait_for "CALL-ENDED"
check "resize: result" same "$(cat "$dir/result")" 'C:\WORK\DOC02'

# vorlix's face, asked for by the engine's parent (the pane script's
# shell, which sh names as its parent and whose child the engine becomes by
# exec): slashes, UTF-8 text in its cells, typing to filter, the rows in
# the order the lines came (BETA first), where the engine's own face sorts.
INDEX_NATIVE="$E2E_DIR/index-native"
{
  for d in BETA ALPHA2 ALPHA 'bad\xe9x' 'caf\xc3\xa9' 'e\xcc\x81t' '\xe6\x97\xa5\xe6\x9c\xac'; do
    printf 'C:\\WORK\\%b\\DOC\r\n' "$d"
  done
} >"$INDEX_NATIVE"
NATIVE_FACE='export VORLIX_ENGINE_FACE=native:$PPID;'

# The row of the text area showing TEXT (cells) padded to the frame.
framed_row() { printf '  │ %s%*s│' "$1" $((73 - $2)) ''; }

native_pane_has_row() { screen_text | grep -qxF -- "$(framed_row "$1" "$2")"; }

# Whether the screen shows a row holding A above one holding B.
row_above() {
  local a b
  a=$(screen_text | grep -naF -- "$1" | head -1 | cut -d: -f1)
  b=$(screen_text | grep -naF -- "$2" | head -1 | cut -d: -f1)
  [ -n "$a" ] && [ -n "$b" ] && ((a < b))
}

dir="$E2E_DIR/native"
INDEX="$INDEX_NATIVE" open_chooser "native face" "$dir" "$UTF8" 5 "" "$NATIVE_FACE"
check "native: slashes" wait_for "C:/WORK/ALPHA2/DOC"
check "native: the rows in the order given" row_above "C:/WORK/BETA/DOC" "C:/WORK/ALPHA2/DOC"
check "native: é in one cell" native_pane_has_row "C:/WORK/café/DOC" 16
check "native: wide characters in two cells each" native_pane_has_row "C:/WORK/日本/DOC" 16
check "native: a combining mark joins its letter" native_pane_has_row $'C:/WORK/e\xcc\x81t/DOC' 14
check "native: an invalid byte is U+FFFD" native_pane_has_row "C:/WORK/bad�x/DOC" 17
keys -l alp
check "native: the filter in the bottom line" wait_for "└─┤alp├"
check "native: typing leaves the alpha rows" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -p -t '$SESSION' | grep -q BETA"
check "native: both alpha rows" wait_for "C:/WORK/ALPHA/DOC"
keys BSpace BSpace BSpace
check "native: Backspace brings the rest back" wait_for "C:/WORK/BETA/DOC"
keys -l alp
keys Down Enter
check "native: Enter picks" wait_for "CALL-ENDED"
check "native: result" same "$(cat "$dir/result")" 'C:\WORK\ALPHA\DOC'
check "native: status" same "$(cat "$dir/status")" 1

# Anyone else's request is none: the engine's own face.
dir="$E2E_DIR/native-copy"
INDEX="$INDEX_NATIVE" open_chooser "exported face" "$dir" "$UTF8" 5 "" 'export VORLIX_ENGINE_FACE=native;'
check "exported face: backslashes" wait_for 'C:\WORK\ALPHA2\DOC'
check "exported face: the rows sorted" row_above 'C:\WORK\ALPHA2\DOC' 'C:\WORK\BETA\DOC'
keys -l a
keys Space
check "exported face: Space picks, typing does nothing" wait_for "CALL-ENDED"
check "exported face: result" same "$(cat "$dir/result")" 'C:\WORK\ALPHA2\DOC'

# vorlix's face lays the window out again for a new size, keeping the
# filter and the highlight; a pane too small for it keeps the old layout
# until it grows again.
#   frame_line ROW: the screen's row, and its width in cells
frame_line() { screen_text | sed -n "$(($1 + 1))p"; }
line_cells() { frame_line "$1" | LC_ALL=C.UTF-8 wc -L; }
wait_for_cells() {
  local deadline=$((SECONDS + 5))
  while ((SECONDS < deadline)); do
    [ "$(line_cells "$1")" = "$2" ] && return 0
    sleep 0.05
  done
  same "$(line_cells "$1")" "$2"
}
dir="$E2E_DIR/native-resize"
open_chooser "native resize" "$dir" "$UTF8" 5 "" "$NATIVE_FACE"
keys -l doc0
keys Down
check "native resize: filtered" wait_for "└─┤doc0├"
check "native resize: second highlighted" wait_for "┤ 21%├┐"
tm resize-window -t "$SESSION" -x 60 -y 12
check "native resize: shrunk" wait_for_size 60 12
check "native resize: top line 58 cells" wait_for_cells 2 58
check "native resize: top line ends at the new right edge" wait_for "┤ 21%├┐"
check "native resize: the filter kept" bash -c "tmux -L '$E2E_SOCKET' capture-pane -p -t '$SESSION' | sed -n 10p | grep -q '^  └─┤doc0├─*┘$'"
check "native resize: bottom line 58 cells" same "$(line_cells 9)" 58
tm resize-window -t "$SESSION" -x 5 -y 3
check "native resize: tiny" wait_for_size 5 3
tm resize-window -t "$SESSION" -x 100 -y 25
check "native resize: grown" wait_for_size 100 25
check "native resize: laid out for 100 columns" wait_for_cells 2 98
keys Enter
check "native resize: picks the highlighted" wait_for "CALL-ENDED"
check "native resize: result" same "$(cat "$dir/result")" 'C:\WORK\DOC02'

# Without colour when asked.
dir="$E2E_DIR/native-mono"
INDEX="$INDEX_NATIVE" open_chooser "native, no colour" "$dir" "$UTF8" 5 "" 'export VORLIX_ENGINE_FACE=native-mono:$PPID;'
check "no colour: slashes" wait_for "C:/WORK/ALPHA2/DOC"
check "no colour: highlight reversed" bash -c "tmux -L '$E2E_SOCKET' capture-pane -p -e -t '$SESSION' | sed -n 4p | grep -q $'\e\\[7m'"
check "no colour: no blue" bash -c "! tmux -L '$E2E_SOCKET' capture-pane -p -e -t '$SESSION' | grep -q '44m'"
keys Escape
check "no colour: Esc" wait_for "CALL-ENDED"

e2e_summary
