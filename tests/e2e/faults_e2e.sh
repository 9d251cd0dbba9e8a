#!/usr/bin/env bash
# What a user must never see: a terminal left raw, a process that lingers or
# spins, memory errors. Signals and a vanished terminal while the chooser
# waits, a terminal too small, and valgrind over every outcome that returns.
VORLIXCMP=$1
DYNAMIC=$2
. "$(dirname "$0")/harness.sh"

INDEX="$E2E_DIR/index"
printf 'C:\\WORK\\DOC1\nC:\\WORK\\DOC2\nC:\\WORK\\DOC3\n' >"$INDEX"
UTF8="TERM=xterm-256color LANG=C.UTF-8"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Every signal that ends a process from outside, and every crash signal:
# back to the shell within a second, the terminal as it was, the process
# dead by that signal. No core files: the shell forbids them.
for sig in TERM HUP INT QUIT USR1 USR2 ALRM VTALRM PROF XCPU XFSZ PWR IO \
  SEGV BUS ABRT FPE ILL SYS TRAP; do
  code=$((128 + $(kill -l "$sig")))
  dir="$E2E_DIR/sig-$sig"
  open_chooser "SIG$sig" "$dir" "$UTF8" 5 "" "ulimit -c 0;"
  pid=$(cat "$dir/pid")
  if [ "$sig" = TERM ]; then
    # The first frame is done once the indicator shows.
    check "first frame" wait_for "┤  1%├┐"
    t0=$(cpu_ticks "$pid")
    sleep 1
    check "waiting uses no CPU" same "$(cpu_ticks "$pid")" "$t0"
  fi
  start=$(date +%s%N)
  kill -s "$sig" "$pid"
  check "SIG$sig: call ends" wait_for_file "$dir/modes-after"
  elapsed=$((($(date +%s%N) - start) / 1000000))
  check "SIG$sig: ends within a second (${elapsed} ms)" test "$elapsed" -lt 1000
  check "SIG$sig: dies by the signal" same "$(cat "$dir/status")" "$code"
  check "SIG$sig: nothing on standard error" same "$(cat "$dir/result")" ""
  check "SIG$sig: modes back" same "$(cat "$dir/modes-after")" "$(cat "$dir/modes-before")"
  check "SIG$sig: screen back" wait_for MARKER-BEFORE-CALL
  check "SIG$sig: cursor shown" same "$(tm display-message -p -t "$SESSION" '#{cursor_flag}')" 1
  check "SIG$sig: main screen" same "$(tm display-message -p -t "$SESSION" '#{alternate_on}')" 0
done

# A signal the caller ignores stays ignored: the chooser waits on.
dir="$E2E_DIR/ignored-usr1"
open_chooser "ignored SIGUSR1" "$dir" "$UTF8" 5 "" 'trap "" USR1;'
kill -s USR1 "$(cat "$dir/pid")"
keys Down Enter
check "ignored SIGUSR1: call ends" wait_for_file "$dir/modes-after"
check "ignored SIGUSR1: the pick stands" same "$(cat "$dir/result")" 'C:\WORK\DOC2'

# The terminal closed under the chooser: the process ends within a second,
# by the hang-up or, when that is ignored, by the read that fails.
for how in plain nohup; do
  dir="$E2E_DIR/close-$how"
  open_chooser "closed terminal ($how)" "$dir" "$UTF8" 5 "" "$([ $how = nohup ] && echo 'trap "" HUP;')"
  pid=$(cat "$dir/pid")
  tm kill-pane -t "$SESSION"
  gone=no
  for _ in $(seq 1 20); do
    # Gone, or a zombie that only waits to be reaped.
    case $(ps -o stat= -p "$pid") in "" | Z*) gone=yes; break ;; esac
    sleep 0.05
  done
  check "closed terminal ($how): process ends within a second" same "$gone" yes
  [ "$gone" = yes ] || kill -9 "$pid" 2>/dev/null
done

# Too small a terminal: one line saying why, nothing handed back.
for size in "8 25" "80 6"; do
  # shellcheck disable=SC2086 # the two numbers, split on purpose
  set -- $size
  dir="$E2E_DIR/small-$1x$2"
  make_call "$dir" doc
  E2E_SESSION=$((E2E_SESSION + 1))
  SESSION="s$E2E_SESSION"
  tm -f /dev/null new-session -d -s "$SESSION" -x "$1" -y "$2" \
    "env -i PATH=/usr/bin:/bin HOME=$E2E_DIR $UTF8 bash --norc --noprofile $dir/run.sh; sleep 600"
  check "${1}x$2: ends" wait_for_file "$dir/modes-after"
  check "${1}x$2: says why" same "$(cat "$dir/stdout")" \
    "vorlixcmp: cannot show the list of matches: the screen needs at least 9 columns and 7 rows."
  check "${1}x$2: nothing handed back" same "$(cat "$dir/result")" ""
  check "${1}x$2: status" same "$(cat "$dir/status")" 1
done

# valgrind on every outcome that returns: no invalid access, nothing
# definitely or indirectly lost.
VG="valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect --log-file=$E2E_DIR/vg.%p"
for spec in "Enter:C:\\WORK\\DOC1" "Escape:"; do
  key=${spec%%:*} want=${spec#*:}
  dir="$E2E_DIR/vg-$key"
  open_chooser "valgrind, chooser $key" "$dir" "$UTF8" 60 "$DYNAMIC" "" "$VG"
  keys "$key"
  check "valgrind, chooser $key: ends" wait_for_file "$dir/status" 60
  check "valgrind, chooser $key: clean" same "$(cat "$dir/status")" 1
  check "valgrind, chooser $key: result" same "$(cat "$dir/result")" "$want"
done
vg_case() {
  local what=$1
  shift
  local status
  # shellcheck disable=SC2086 # valgrind and its options, split on purpose
  setsid $VG "$DYNAMIC" "$@" >/dev/null 2>&1 </dev/null
  status=$?
  check "valgrind, $what: clean (status $status)" test "$status" -le 1
}
printf 'C:\\ONE\n' >"$E2E_DIR/one"
vg_case "banner" copyright
vg_case "no form" a b c d
vg_case "cannot open" "$E2E_DIR/missing" doc
vg_case "no match" "$INDEX" zzz
vg_case "one match" "$E2E_DIR/one" one
vg_case "two matches, no terminal" "$INDEX" doc
vg_case "exact" "$INDEX" doc1 /E
# Whatever valgrind had to say, for the log of a failing run.
cat "$E2E_DIR"/vg.* 2>/dev/null | head -20

e2e_summary
