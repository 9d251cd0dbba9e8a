#!/usr/bin/env bash
# The vorlix shell function in real interactive bash and zsh, driven in tmux:
# scans, changes directory by name (also through the chooser), and keeps the
# index whole when a scan is interrupted or refused.
ENGINE_DIR=$(cd "$(dirname "$1")" && pwd)
SCRIPT=$(cd "$(dirname "$0")/../../shell" && pwd)/vorlix.sh
. "$(dirname "$0")/harness.sh"

TREE="$E2E_DIR/tree"
mkdir -p "$TREE"/{work/doc,old/doc,"sp ace","quo'te",'dq"x','$dollar','star*','-lead',.hid/inside,gone,deep/a/b/c/target}
mkdir -p "$TREE/$(printf 'caf\351')" "$TREE/back\\slash/under" "$TREE/$(printf 'new\nline')"
mkdir -p "$E2E_DIR/bin"
# A find that waits first, so that a scan can be interrupted part way.
cat >"$E2E_DIR/bin/find" <<'SHIM'
#!/bin/sh
[ -n "${SLOW_FIND-}" ] && sleep 5
exec /usr/bin/find "$@"
SHIM
chmod +x "$E2E_DIR/bin/find"

OUT="$E2E_DIR/out"
mkdir -p "$OUT"
STEP=0

# Runs a command line in the shell and waits until it is done; leaves its
# status in RC and the shell's directory afterwards in PWD_AFTER.
shell_do() {
  STEP=$((STEP + 1))
  type_line "$1; echo \$? >'$OUT/rc.$STEP'; pwd >'$OUT/pwd.$STEP'"
  wait_for_file "$OUT/pwd.$STEP" || return 1
  RC=$(cat "$OUT/rc.$STEP")
  PWD_AFTER=$(cat "$OUT/pwd.$STEP")
}

# Starts an interactive shell of the given kind with the function loaded and
# a private home; sets HOMEDIR and INDEX.
start_shell() {
  local kind=$1
  HOMEDIR="$E2E_DIR/home-$kind"
  INDEX="$HOMEDIR/.local/share/vorlix/index"
  mkdir -p "$HOMEDIR"
  local env="env -i PATH=$E2E_DIR/bin:$ENGINE_DIR:/usr/bin:/bin HOME=$HOMEDIR LANG=C.UTF-8 TERM=xterm-256color"
  printf '. %q\nPS1="$ "\n' "$SCRIPT" >"$HOMEDIR/.rc"
  if [ "$kind" = bash ]; then
    start_command "$env bash --noprofile --rcfile $HOMEDIR/.rc -i"
  else
    cp "$HOMEDIR/.rc" "$HOMEDIR/.zshrc"
    start_command "$env ZDOTDIR=$HOMEDIR zsh -i"
  fi
  shell_do "true"
}

shell_suite() {
  local sh=$1
  start_shell "$sh"
  check "$sh: starts" same "$RC" 0

  # What the user's shell looks like, to compare at the end.
  shell_do "set -o >'$OUT/opts-before'; (set | grep -a -v -e '^_=' -e '^RC=' | cut -d= -f1 | sort -u) >'$OUT/vars-before'"

  shell_do "vorlix lead"
  check "$sh: no index yet" bash -c "tmux -L '$E2E_SOCKET' capture-pane -p -t '$SESSION' | grep -qF \"run 'vorlix /scan'\""

  shell_do "vorlix /scan '$TREE'"
  check "$sh: scan succeeds" same "$RC" 0
  check "$sh: scan summary" wait_for "directories indexed, 2 skipped"
  check "$sh: index lines use backslashes" grep -qxF "$(printf '%s' "$TREE/deep/a/b/c/target" | tr / '\\')" "$INDEX"
  check "$sh: hidden left out" bash -c "! grep -q 'inside' '$INDEX'"
  check "$sh: backslash name skipped" bash -c "! grep -q 'under' '$INDEX'"

  shell_do "vorlix target"
  check "$sh: one match" same "$PWD_AFTER" "$TREE/deep/a/b/c/target"
  shell_do "vorlix -lead"
  check "$sh: leading dash" same "$PWD_AFTER" "$TREE/-lead"
  shell_do "vorlix \"quo'te\""
  check "$sh: quote" same "$PWD_AFTER" "$TREE/quo'te"
  shell_do "vorlix 'dq\"x'"
  check "$sh: double quote" same "$PWD_AFTER" "$TREE/dq\"x"
  shell_do "vorlix '\$dollar'"
  check "$sh: dollar" same "$PWD_AFTER" "$TREE/\$dollar"
  shell_do "vorlix 'sp ace'"
  check "$sh: space" same "$PWD_AFTER" "$TREE/sp ace"
  shell_do "vorlix 'star*'"
  check "$sh: star in a name" same "$PWD_AFTER" "$TREE/star*"
  shell_do "vorlix \"\$(printf 'CAF\\351')\""
  check "$sh: non-UTF-8 byte" same "$PWD_AFTER" "$TREE/$(printf 'caf\351')"
  shell_do "vorlix c/TARGET"
  check "$sh: slash in the name" same "$PWD_AFTER" "$TREE/deep/a/b/c/target"
  shell_do "vorlix zzz-nothing"
  check "$sh: no match keeps the directory" same "$PWD_AFTER" "$TREE/deep/a/b/c/target"
  check "$sh: no match says so" wait_for "No directories..."

  # Two matches: the chooser, with the result read from its standard error.
  STEP=$((STEP + 1))
  type_line "vorlix doc; pwd >'$OUT/pwd.$STEP'"
  check "$sh: chooser opens" wait_for "Vorlix v2.31"
  keys Down Enter
  check "$sh: chooser done" wait_for_file "$OUT/pwd.$STEP"
  check "$sh: picked through the chooser" same "$(cat "$OUT/pwd.$STEP")" "$TREE/work/doc"

  STEP=$((STEP + 1))
  type_line "vorlix doc; pwd >'$OUT/pwd.$STEP'"
  check "$sh: chooser opens again" wait_for "Vorlix v2.31"
  keys Escape
  check "$sh: cancel done" wait_for_file "$OUT/pwd.$STEP"
  check "$sh: cancel keeps the directory" same "$(cat "$OUT/pwd.$STEP")" "$TREE/work/doc"

  shell_do "vorlix TARG /e"
  check "$sh: exact mode refuses a part" same "$RC" 1
  shell_do "vorlix TARGET /e"
  check "$sh: exact mode" same "$PWD_AFTER" "$TREE/deep/a/b/c/target"

  # A stale entry: the line leaves the index.
  rmdir "$TREE/gone"
  shell_do "vorlix gone"
  check "$sh: stale entry refused" same "$RC" 1
  check "$sh: stale entry reported" wait_for "no longer exists"
  check "$sh: stale line removed" bash -c "! grep -q 'gone' '$INDEX'"
  mkdir "$TREE/gone"

  shell_do "cd '$TREE' && vorlix md 'fresh one'"
  check "$sh: md made it" test -d "$TREE/fresh one"
  shell_do "cd / && vorlix 'fresh one'"
  check "$sh: md indexed it" same "$PWD_AFTER" "$TREE/fresh one"
  shell_do "cd '$TREE' && vorlix rd 'fresh one'"
  check "$sh: rd removed it" test ! -e "$TREE/fresh one"
  check "$sh: rd took the line out" bash -c "! grep -q 'fresh one' '$INDEX'"

  # An interrupted scan and a refused scan leave the old index as it was.
  cp "$INDEX" "$OUT/index-before"
  STEP=$((STEP + 1))
  type_line "SLOW_FIND=1 vorlix /scan '$TREE'; pwd >'$OUT/pwd.$STEP'"
  sleep 0.5
  keys C-c
  check "$sh: interrupted scan ends" wait_for_file "$OUT/pwd.$STEP"
  check "$sh: interrupted scan keeps the index" cmp -s "$INDEX" "$OUT/index-before"
  check "$sh: no temporary files left" same "$(ls "${INDEX%/*}")" index
  shell_do "vorlix /scan '$TREE/no-such-dir'"
  check "$sh: refused scan fails" same "$RC" 1
  check "$sh: refused scan keeps the index" cmp -s "$INDEX" "$OUT/index-before"

  local rc_file="$HOMEDIR/.bashrc"
  [ "$sh" = zsh ] && rc_file="$HOMEDIR/.zshrc"
  shell_do "vorlix /init; vorlix /init"
  check "$sh: /init adds one line" same "$(grep -c 'vorlix /init' "$rc_file")" 1
  shell_do "vorlix /clear"
  check "$sh: /clear removes it" same "$(grep -c 'vorlix /init' "$rc_file")" 0

  shell_do "vorlix"
  check "$sh: banner" wait_for "Usage: vorlix /scan"

  shell_do "set -o >'$OUT/opts-after'; (set | grep -a -v -e '^_=' -e '^RC=' | cut -d= -f1 | sort -u) >'$OUT/vars-after'"
  check "$sh: options unchanged" cmp -s "$OUT/opts-before" "$OUT/opts-after"
  check "$sh: no variables left behind" bash -c "diff '$OUT/vars-before' '$OUT/vars-after' | grep -v '^[0-9]' | grep -v -e PWD -e OLDPWD -e '^< _\$' -e '^> _\$' -e LINENO -e '^[<>] [0-9]*\$' -e RANDOM -e SECONDS -e HISTCMD -e EPOCH -e zsh_eval_context -e funcstack -e status -e pipestatus -e '?' && exit 1 || exit 0"
  tm kill-session -t "$SESSION"
}

shell_suite bash
shell_suite zsh

# Indexes larger than the engine takes: narrowed first, with the outcome the
# whole index gives wherever that is small enough to compare.
big="$E2E_DIR/big"
mkdir -p "$TREE/needle"
{
  for i in $(seq 1 12000); do printf '\\h\\dir%05d\\sub\n' "$i"; done
  printf '%s\n' "$TREE/needle" | tr / '\\'
} >"$big"
out=$(VORLIX_INDEX=$big PATH="$ENGINE_DIR:$PATH" bash --norc -c ". '$SCRIPT'; vorlix needle && pwd" 2>&1)
check "large index: found through the narrowing" same "$out" "$TREE/needle"
out=$(VORLIX_INDEX=$big PATH="$ENGINE_DIR:$PATH" bash --norc -c ". '$SCRIPT'; vorlix sub" 2>&1)
check "large index: too many candidates" same "$out" "vorlix: 12000 directories could be meant; give more of the name"

small="$E2E_DIR/small"
LC_ALL=C awk 'BEGIN { srand(3); for (i = 0; i < 9000; i++) {
  n = int(rand() * 4) + 1; p = "";
  for (j = 0; j < n; j++) { w = ""; l = int(rand() * 6) + 1;
    for (k = 0; k < l; k++) w = w substr("abcDEFdocSRCxyz*Q", int(rand() * 17) + 1, 1);
    p = p "\\" w }
  print p } }' >"$small"
mismatch=0
for name in doc DOC src x q '*' ab 'ff' cD 'c\src' 'z*' 'zz' 'D' ''; do
  narrowed="$E2E_DIR/narrowed"
  key=${name##*\\}
  if [ -z "$key" ] || [ "$key" = '*' ]; then cp "$small" "$narrowed"
  else bash --norc -c ". '$SCRIPT'; __vorlix_narrow \"\$1\"" _ "$key" <"$small" >"$narrowed"; fi
  for flag in "" /E; do
    a=$(setsid "$ENGINE_DIR/vorlixcmp" "$small" "$name" $flag 2>&1 </dev/null)
    b=$(setsid "$ENGINE_DIR/vorlixcmp" "$narrowed" "$name" $flag 2>&1 </dev/null)
    [ "$a" = "$b" ] || { echo "  differs for [$name] $flag" >&2; mismatch=1; }
  done
done
check "narrowing keeps the engine's outcome" same "$mismatch" 0

e2e_summary
