#!/usr/bin/env bash
# vorlix in real interactive bash, zsh and fish under tmux. Each shell reads
# a start-up file that holds, at once, every setting the glue must survive;
# through it go lookups, the chooser, scans, md and rd, start-up file edits
# and completion, each checked by where the shell ended and the bytes of the
# files it touched.
#   shell_e2e.sh PATH-OF-VORLIXCMP [bash] [zsh] [fish]
# (vorlix is beside vorlixcmp; the checks that need no shell run with bash.)
BIN=$(cd "$(dirname "$1")" && pwd)
shift
KINDS=("$@")
((${#KINDS[@]})) || KINDS=(bash zsh fish)
VORLIX="$BIN/vorlix"
. "$(dirname "$0")/shell_harness.sh"

# Where a command waiting for the index's lock sleeps: in flock, or between
# tries of it.
LOCK_WAIT='locks_lock_inode_wait|hrtimer_nanosleep'

# Names a shell must hand over byte for byte.
ODD=('sp ace' "quo'te" 'dq"x' '$dollar' 'back`tick' 'star*' '-lead' $'ta\tb' $'caf\351' 'key:value'
  'opt=val' 'hack$(:>HACKED)' 'semi;>HACKED')

# The tree each shell works in; sets T.
make_tree() {
  T="$SH_DIR/$SH_KIND/tree"
  mkdir -p "$T"/{work/doc,old/doc,deep/a/b/c/target,p/proj,elsewhere,item,gone,many,.hid/inside,locked/inner}
  mkdir -p "$T"/rank/{m/rep,a/report,b/prep,c/xxrep,d/repa,e/report} "$T/back\\slash/under"
  local n
  for n in "${ODD[@]}"; do mkdir -p "$T/odd/$n"; done
  # Files a lookup in this directory must leave alone.
  printf 'the user\x27s counts\n' >"$T/work/.counts"
  printf 'the user\x27s skip list\n' >"$T/work/.skip"
  ((SH_MODES_BITE)) && chmod 000 "$T/locked"
}

# The lines a scan of T finds: no hidden names (unless --hidden is given),
# none holding a backslash, nothing inside a directory that cannot be read.
walk_lines() {
  local skip=(-name '*\\*')
  [ "${1-}" = --hidden ] || skip+=(-o -name '.*')
  ((SH_MODES_BITE)) && skip+=(-o -path "$T/locked/*")
  find "$T" \( "${skip[@]}" \) -prune -o -type d -print | index_lines
}

# Lines of the files given that are not at or below the path ROOT, by
# component: outside ROOT FILE...
outside() {
  local root
  root=$(index_line "$1")
  shift
  cat "$@" 2>/dev/null | R="$root" LC_ALL=C awk '
    BEGIN { r = ENVIRON["R"] }
    $0 != r && substr($0, 1, length(r) + 1) != r "\\"'
}

sorted() { LC_ALL=C sort -u; }

# The index, its symlink and the visits file of the shell's home.
home_paths() {
  H="$SH_DIR/$SH_KIND/home"
  LINK="$H/idx"
  TARGET="$H/data/index"
  VISITS="$LINK.visits"
}

# A copy of the index and of the visits' index lines (without the time
# each line begins with) as they are before a step that rewrites.
snap() {
  cp "$TARGET" "$SH_DIR/snap.index"
  sed -E 's/^[0-9]+ //' "$VISITS" >"$SH_DIR/snap.visits" 2>/dev/null || : >"$SH_DIR/snap.visits"
}

# The index is still a symlink to the same file, with the mode it had, and
# nothing was left beside it but its names file, a plain file of that mode.
index_kept_whole() {
  [ -L "$LINK" ] && same "$(readlink "$LINK")" data/index &&
    same "$(stat -c %a "$TARGET")" 640 && same "$(ls -A "$H/data")" "index"$'\n'"index.names" &&
    [ ! -L "$TARGET.names" ] && same "$(stat -c %a "$TARGET.names")" 640
}

# Names the user's functions and aliases take: the commands a careless glue
# would call and every command word the glue of each shell uses, but
# builtin, which no function can be kept from taking over, and what the line
# that loads the glue runs (eval and [).
HOSTILE_POSIX=(grep awk mv rm cat printf echo test read command :)
HOSTILE_BASH=(set return local exec unset mapfile break compopt complete shopt declare typeset)
HOSTILE_ZSH=(compctl unfunction print typeset)
# zsh's completion system runs these itself (some from text it evals, where
# aliases expand too): they are taken over only where it is not loaded.
HOSTILE_ZSH_COMPSYS=(emulate return set zmodload local setopt exec unset)
# fish keeps its own words (command, set, string, test, read...) from
# functions; these it does not. fish runs them itself as its first prompt
# comes, so they are defined after it.
HOSTILE_FISH=(complete commandline count echo printf contains functions math)

# Functions and aliases named NAME... that say so and fail, for bash and
# zsh, and a cd function that says hello.
hostile_posix_lines() {
  local name
  for name in "$@"; do echo "$name() { builtin echo hostile-$name; builtin return 7; }"; done
  echo 'cd() { builtin echo cd-function-says-hello; builtin cd "$@"; }'
  # Last, or they would take over the lines above.
  for name in "$@" cd; do echo "alias $name='builtin echo hostile-alias-$name; builtin false;'"; done
}

# The start-up file of each shell, its bytes written without a final line
# end, and the command line that starts the shell on it.
profile_bash() {
  RCFILE="$H/.bashrc"
  cat <<PROFILE
set -o noclobber -o pipefail -o errexit -o nounset
shopt -s failglob
shopt -u interactive_comments
IFS='/-:'
export VORLIX_INDEX='$LINK'
$(hostile_posix_lines "${HOSTILE_POSIX[@]}" "${HOSTILE_BASH[@]}")
# bash expands aliases named like its reserved words too.
alias '[[=builtin echo hostile-alias-[[; builtin false;' while='builtin echo hostile-alias-while;' elif='builtin echo hostile-alias-elif;'
PROMPT_COMMAND='builtin echo prompt-command-says-hello'
PS1='\$ '
PROFILE
  SHELL_CMD="HOME=$H PATH=/usr/bin:/bin TERM=xterm-256color LC_ALL=C.UTF-8 bash --noprofile --rcfile $RCFILE -i"
}

profile_zsh() {
  RCFILE="$H/.zshrc"
  cat <<PROFILE
autoload -Uz compinit && compinit -u -d "\$HOME/.zcompdump"
setopt no_clobber pipe_fail err_exit no_unset ksh_arrays sh_word_split
IFS='/-:'
export VORLIX_INDEX='$LINK'
$(hostile_posix_lines "${HOSTILE_POSIX[@]}" "${HOSTILE_ZSH[@]}")
chpwd() { builtin echo chpwd-says-hello; }
# So that vorlix star* reaches it unglobbed, as zsh users do.
alias vorlix='noglob vorlix'
PS1='\$ '
PROFILE
  SHELL_CMD="HOME=$H PATH=/usr/bin:/bin TERM=xterm-256color LC_ALL=C.UTF-8 zsh -d -i"
}

profile_fish() {
  RCFILE="$H/.config/fish/config.fish"
  mkdir -p "$H/.config/fish"
  cat <<PROFILE
set -g fish_greeting ''
set -g fish_autosuggestion_enabled 0
function fish_prompt; builtin echo -n '\$ '; end
set -gx VORLIX_INDEX '$LINK'
function grep; builtin echo hostile-grep; return 7; end
function awk; builtin echo hostile-awk; return 7; end
function mv; builtin echo hostile-mv; return 7; end
alias rm='rm -i'
alias cat='cat -A'
functions -c cd __profile_cd
function cd; builtin echo cd-function-says-hello; __profile_cd \$argv; end
function __profile_pwd --on-variable PWD; builtin echo pwd-variable-says-hello; end
PROFILE
  SHELL_CMD="HOME=$H XDG_CONFIG_HOME=$H/.config PATH=/usr/bin:/bin TERM=xterm-256color LC_ALL=C.UTF-8 fish -i"
}

# A home with a symlinked index (mode 0640) that holds lines the first scan
# of T must keep (outside T, also one that only starts with T's bytes) and
# one it must drop; the start-up file; then the shell, started on it.
start_home() {
  SH_KIND=$1
  home_paths
  make_tree
  mkdir -p "$H/data"
  {
    index_line "$SH_DIR/elsewhere/held"
    index_line "$T-sibling"
    index_line "$T/stale"
  } | sorted >"$TARGET"
  chmod 640 "$TARGET"
  ln -s data/index "$LINK"
  "profile_$SH_KIND" >"$SH_DIR/profile"
  # The file ends without a line end, as files edited by some tools do.
  head -c -1 "$SH_DIR/profile" >"$RCFILE"
  chmod 640 "$RCFILE"
  cp "$RCFILE" "$SH_DIR/profile.$SH_KIND"
  sh_start "$SH_KIND" "$H" "$SHELL_CMD"
  sh_run plain true
  check "$SH_KIND: the shell starts on the start-up file" same "$RC" 0
  if [ "$SH_KIND" = fish ]; then
    local name line=""
    for name in "${HOSTILE_FISH[@]}"; do line+="function $name; builtin echo hostile-$name; return 7; end; "; done
    # fish's own bracketed-paste switches call printf at every prompt.
    sh_run plain "${line}builtin functions -e __fish_enable_bracketed_paste __fish_disable_bracketed_paste"
  fi
}

# The line that loads the glue, as the user types it.
load_line() {
  if [ "$SH_KIND" = fish ]; then
    printf "%q init fish | source" "$VORLIX"
  else
    printf 'eval "$(%q init %s)"' "$VORLIX" "$SH_KIND"
  fi
}

# Lines of FILE-AFTER not in FILE-BEFORE, and the other way round.
added() { LC_ALL=C comm -13 <(LC_ALL=C sort "$1") <(LC_ALL=C sort "$2"); }
removed() { LC_ALL=C comm -23 <(LC_ALL=C sort "$1") <(LC_ALL=C sort "$2"); }

# What the shell holds: variables, options, functions, completions.
# The commands given, joined by "; " into the one line the shell is sent.
one_line() {
  local line=$1
  shift
  for command; do line+="; $command"; done
  echo "$line"
}
state_command() {
  local s="$SH_DIR/state.$SH_KIND.$1"
  case $SH_KIND in
    bash) one_line "builtin declare -p >$s.vars" "builtin set -o >$s.opts" "builtin shopt >$s.shopt" \
      "builtin declare -F >$s.funcs" "builtin complete -p >$s.comp" ;;
    # The parameters of zsh/parameter show only once loaded; the glue loads them.
    zsh) one_line "builtin zmodload zsh/parameter" "builtin typeset + >$s.vars" "builtin setopt >$s.opts" \
      "builtin functions + >$s.funcs" ;;
    # A vorlix of another install, autoloaded from fish's data dirs, is
    # listed before the glue too: which one is in force is kept apart.
    fish) one_line "set -n >$s.vars" "status features >$s.opts" \
      "builtin functions -a -n | builtin string match -v vorlix >$s.funcs" \
      "builtin functions --details vorlix >$s.vorlix" "builtin complete -c vorlix >$s.comp" ;;
  esac
}

# Loading the glue (twice, as a start-up file read again does) leaves only
# its functions, its completion and its hook, and no option changed.
case_glue_leaves_little() {
  local s="$SH_DIR/state.$SH_KIND"
  sh_run plain "$(state_command before)"
  check "$SH_KIND: state before the glue" same "$RC" 0
  sh_run plain "$(load_line); $(load_line)"
  check "$SH_KIND: the glue loads under the profile" same "$RC" 0
  sh_run plain true
  sh_run plain "$(state_command after)"
  check "$SH_KIND: state after the glue" same "$RC" 0
  check "$SH_KIND: options unchanged" same_file "$s.before.opts" "$s.after.opts"
  local own=$'\nvorlix'
  [ "$SH_KIND" = fish ] && own=""
  check "$SH_KIND: only the vorlix functions added" same \
    "$(added "$s.before.funcs" "$s.after.funcs" | sed 's/^declare -f //')" \
    "$(printf '__vorlix_complete\n__vorlix_hook')$own"
  check "$SH_KIND: no function removed" same "$(removed "$s.before.funcs" "$s.after.funcs")" ""
  case $SH_KIND in
    bash)
      check "bash: shell options unchanged" same_file "$s.before.shopt" "$s.after.shopt"
      check "bash: completion in the engine's order" same "$(added "$s.before.comp" "$s.after.comp")" \
        "complete -o default -o filenames -o nosort -F __vorlix_complete vorlix"
      local volatile='^declare -[-a-zA-Z]* (_|BASH_COMMAND|BASH_LINENO|BASH_SOURCE|BASH_ARGC|BASH_ARGV|LINENO|'
      volatile+='RANDOM|SRANDOM|SECONDS|EPOCHREALTIME|EPOCHSECONDS|HISTCMD|BASHPID|PIPESTATUS|COLUMNS|LINES)='
      local before after
      before=$(removed "$s.before.vars" "$s.after.vars" | grep -avE "$volatile")
      after=$(added "$s.before.vars" "$s.after.vars" | grep -avE "$volatile")
      check "bash: only PROMPT_COMMAND changed" same "$before" \
        "declare -- PROMPT_COMMAND=\"builtin echo prompt-command-says-hello\""
      check "bash: the hook runs first, once, and one variable is added" same "$after" \
        "$(printf '%s\n%s' "declare -- PROMPT_COMMAND=\$'__vorlix_hook && \\\\builtin :\\nbuiltin echo prompt-command-says-hello'" \
          "declare -- __vorlix_pwd=\"$H\"")"
      # The other forms the user's PROMPT_COMMAND may take.
      sh_run plain "( builtin unset PROMPT_COMMAND; $(load_line); builtin declare -p PROMPT_COMMAND >$s.unset )"
      check "bash: the hook alone when PROMPT_COMMAND was unset" same_bytes "$s.unset" \
        "declare -- PROMPT_COMMAND=\"__vorlix_hook && \\\\builtin :\""$'\n'
      sh_run plain "( PROMPT_COMMAND=(user-a user-b); $(load_line); $(load_line); builtin declare -p PROMPT_COMMAND >$s.array )"
      check "bash: the hook first, once, in an array PROMPT_COMMAND" same_bytes "$s.array" \
        "declare -a PROMPT_COMMAND=([0]=\"__vorlix_hook && \\\\builtin :\" [1]=\"user-a\" [2]=\"user-b\")"$'\n'
      ;;
    zsh)
      check "zsh: only the hook array added" same \
        "$(added "$s.before.vars" "$s.after.vars"; removed "$s.before.vars" "$s.after.vars")" \
        "array chpwd_functions"
      sh_run plain "builtin print -r -- \"\${chpwd_functions[@]}\" \"\${_comps[vorlix]}\" >$s.hooks"
      check "zsh: the hook added once, the completion set" same_bytes "$s.hooks" \
        $'__vorlix_hook __vorlix_complete\n'
      ;;
    fish)
      check "fish: no variable added or removed" same \
        "$(added "$s.before.vars" "$s.after.vars"; removed "$s.before.vars" "$s.after.vars")" ""
      check "fish: the glue's vorlix is in force" same "$(cat "$s.after.vorlix")" -
      check "fish: completion kept in order" grep -q -- "-k" "$s.after.comp"
      ;;
  esac
}

# usage, help, -h, --help: the usage on the terminal, status 0, no move; an
# unknown command word: status 2.
case_usage() {
  local words
  sh_run plain "builtin cd -- $(shell_word "$T/work")"
  for words in "" help -h --help; do
    sh_run plain "vorlix $words"
    check "$SH_KIND: vorlix $words succeeds" same "$RC" 0
    check "$SH_KIND: vorlix $words shows the usage" shows "vorlix --version               the version"
    check "$SH_KIND: vorlix $words stays" ended_in "$T/work"
  done
  sh_run plain "vorlix copyright"
  check "$SH_KIND: copyright succeeds" same "$RC" 0
  check "$SH_KIND: copyright shows the licence" shows "The engine's own banner, part of its output: vorlixcmp copyright"
  sh_run plain "vorlix --version"
  check "$SH_KIND: --version succeeds" same "$RC" 0
  check "$SH_KIND: --version shows the version" shows "vorlix 2."
  sh_run try "vorlix /bogus"
  check "$SH_KIND: an unknown command is a usage error" same "$RC" 2
  check "$SH_KIND: an unknown command is named" shows "unknown command /bogus"
  sh_run try "VORLIX_INDEX=$SH_DIR/no-index vorlix target"
  check "$SH_KIND: without an index nothing changes" same "$RC" 1
  check "$SH_KIND: without an index it says where it looked" \
    shows "there is no index at $SH_DIR/no-index yet; run 'vorlix /scan' to make one"
  check "$SH_KIND: without an index it stays" ended_in "$T/work"
}

# /scan T, under pipefail with a directory that cannot be read, a cd
# function and hooks that print: every directory of T, the lines outside T
# kept (by component), the visits folded in.
case_scan() {
  sh_run plain true
  snap
  sh_run plain "vorlix /scan $(shell_word "$T")"
  check "$SH_KIND: /scan succeeds" same "$RC" 0
  check "$SH_KIND: /scan reports" shows "directories indexed"
  check "$SH_KIND: /scan counts the skipped name" shows "1 skipped"
  ((SH_MODES_BITE)) && check "$SH_KIND: /scan counts the unreadable directory" shows ", 1 unreadable"
  { walk_lines; outside "$T" "$SH_DIR/snap.index" "$SH_DIR/snap.visits"; } | sorted >"$SH_DIR/want"
  check "$SH_KIND: the index holds T and keeps what is outside it" same_file "$SH_DIR/want" "$TARGET"
  check "$SH_KIND: /scan keeps the symlinked index whole" index_kept_whole
  check "$SH_KIND: /scan stays" ended_in "$T/work"

  sh_run plain true
  snap
  sh_run plain "vorlix /scan --hidden $(shell_word "$T")"
  check "$SH_KIND: /scan --hidden succeeds" same "$RC" 0
  { walk_lines --hidden; outside "$T" "$SH_DIR/snap.index" "$SH_DIR/snap.visits"; } | sorted >"$SH_DIR/want"
  check "$SH_KIND: /scan --hidden takes hidden directories in" same_file "$SH_DIR/want" "$TARGET"
}

# A scan refused (a missing directory) or ended by Ctrl+C (held at the
# index's lock, after its walk) leaves the index as it was, and nothing
# beside it.
case_scan_kept() {
  cp "$TARGET" "$SH_DIR/before"
  sh_run try "vorlix /scan $(shell_word "$T/no-such-dir")"
  check "$SH_KIND: a refused scan fails" same "$RC" 1
  check "$SH_KIND: a refused scan says why" shows "is not a directory; the index is unchanged"
  check "$SH_KIND: a refused scan keeps the index" same_file "$SH_DIR/before" "$TARGET"
  # A scan that wrote after all would add this.
  mkdir "$T/fresh"
  exec 9>"$TARGET.lock"
  flock 9
  sh_begin try "vorlix /scan $(shell_word "$T")"
  sh_go
  check "$SH_KIND: the scan waits for the lock" wait_for_process "$VORLIX" "/scan $T" "$LOCK_WAIT"
  sh_keys C-c
  sh_run plain true
  flock -u 9
  exec 9>&-
  rm -f "$TARGET.lock"
  check "$SH_KIND: Ctrl+C in a scan keeps the index" same_file "$SH_DIR/before" "$TARGET"
  check "$SH_KIND: Ctrl+C in a scan keeps the symlinked index whole" index_kept_whole
  check "$SH_KIND: Ctrl+C in a scan stays" ended_in "$T/work"
}

# One match: gone to at once, the index not rewritten whatever grep is,
# files of the current directory untouched.
case_lookup() {
  sh_run plain "builtin cd -- $(shell_word "$T/work")"
  cp "$TARGET" "$SH_DIR/before"
  sh_run plain "vorlix target"
  check "$SH_KIND: one match" ended_in "$T/deep/a/b/c/target"
  check "$SH_KIND: a lookup leaves the index as it was" same_file "$SH_DIR/before" "$TARGET"
  check "$SH_KIND: a lookup leaves .counts alone" same_bytes "$T/work/.counts" "the user's counts"$'\n'
  check "$SH_KIND: a lookup leaves .skip alone" same_bytes "$T/work/.skip" "the user's skip list"$'\n'
  local name word
  for name in "${ODD[@]}"; do
    word=$(shell_word "$name")
    [[ $name == -* ]] && word="-- $word"
    sh_run plain "vorlix $word"
    check "$SH_KIND: odd name $(printf '%q' "$name")" ended_in "$T/odd/$name"
  done
  # A directory whose name ends in a line feed (out of the tree, whose
  # scans compare lines), given as a path and as the previous directory.
  local lf="$SH_DIR/$SH_KIND/ends in lf"$'\n'
  mkdir -p "$lf"
  sh_run plain "vorlix $(shell_word "$lf")"
  check "$SH_KIND: a destination ending in a line feed" ended_in "$lf"
  sh_run plain "vorlix $(shell_word "$T/work")"
  sh_run plain "vorlix -"
  check "$SH_KIND: - back to a directory ending in a line feed" ended_in "$lf"
  sh_run plain "builtin cd -- $(shell_word "$T/work")"
  # The user's own descriptors 3 and 4 are theirs again after a lookup.
  if [ "$SH_KIND" != fish ]; then
    # (A group, as exec run through builtin keeps no redirection.)
    sh_run plain "{ vorlix target; builtin echo three >&3; builtin echo four >&4; } 3>$SH_DIR/fd3.$SH_KIND 4>$SH_DIR/fd4.$SH_KIND"
    check "$SH_KIND: a lookup with descriptors 3 and 4 open" ended_in "$T/deep/a/b/c/target"
    check "$SH_KIND: descriptor 3 is the user's after a lookup" same_bytes "$SH_DIR/fd3.$SH_KIND" $'three\n'
    check "$SH_KIND: descriptor 4 is the user's after a lookup" same_bytes "$SH_DIR/fd4.$SH_KIND" $'four\n'
  fi
  # A directory made since the scan is found once the shell was there.
  mkdir -p "$T/late/visited"
  sh_run plain "builtin cd -- $(shell_word "$T/late/visited")"
  sh_run plain "builtin cd -- $(shell_word "$T/work")"
  sh_run plain "vorlix visited"
  check "$SH_KIND: a visited directory is found" ended_in "$T/late/visited"
  # With VORLIX_NO_VISITS=1 the hook records nothing.
  local set_var="builtin export VORLIX_NO_VISITS=1" unset_var="builtin unset VORLIX_NO_VISITS"
  [ "$SH_KIND" = fish ] && set_var="set -gx VORLIX_NO_VISITS 1" unset_var="set -e VORLIX_NO_VISITS"
  sh_run plain "$set_var"
  cat "$VISITS" >"$SH_DIR/visits.before" 2>/dev/null || : >"$SH_DIR/visits.before"
  sh_run plain "builtin cd -- $(shell_word "$T/odd")"
  sh_run plain "builtin cd -- $(shell_word "$T/work")"
  check "$SH_KIND: VORLIX_NO_VISITS=1 records no visit" same_file "$SH_DIR/visits.before" \
    <(cat "$VISITS" 2>/dev/null)
  sh_run plain "$unset_var"
  sh_run plain "builtin cd -- $(shell_word "$T/elsewhere")"
  # A trailing slash, as completion leaves it, is ignored; a path is gone to.
  sh_run plain "vorlix proj/"
  check "$SH_KIND: a name with a trailing slash" ended_in "$T/p/proj"
  sh_run plain "vorlix ../../.hid/"
  check "$SH_KIND: a relative path" ended_in "$T/.hid"
  sh_run plain "vorlix -"
  check "$SH_KIND: - is the previous directory" ended_in "$T/p/proj"
  # A name with a slash that is no path here: its last parts are matched.
  sh_run plain "vorlix c/TARGET"
  check "$SH_KIND: a name with a slash" ended_in "$T/deep/a/b/c/target"
  sh_run plain "builtin cd -- $(shell_word "$T/work")"
  sh_run try "vorlix TARG /e"
  check "$SH_KIND: /e refuses a part of the name" same "$RC" 1
  sh_run plain "vorlix TARGET /e"
  check "$SH_KIND: /e takes the whole name in any case" ended_in "$T/deep/a/b/c/target"
  sh_run plain "builtin cd -- $(shell_word "$T/work")"
  sh_run try "vorlix zzz-nothing"
  check "$SH_KIND: no match fails" same "$RC" 1
  check "$SH_KIND: no match stays" ended_in "$T/work"
}

# Two matches: the chooser, picked from with Down Enter, left with Escape.
# (It draws on the terminal's other screen, which holds nothing else.)
case_chooser() {
  sh_begin plain "vorlix doc"
  sh_go
  check "$SH_KIND: the chooser opens" sh_wait_screen "Vorlix v2.31"
  sh_keys Down Enter
  sh_end
  check "$SH_KIND: the chooser's pick" ended_in "$T/work/doc"
  sh_begin try "vorlix doc"
  sh_go
  check "$SH_KIND: the chooser opens again" sh_wait_screen "Vorlix v2.31"
  sh_keys Escape
  sh_end
  check "$SH_KIND: Escape fails" same "$RC" 1
  check "$SH_KIND: Escape stays" ended_in "$T/work/doc"
}

# Ctrl+C in the chooser: nothing moves, and what the line holds for the
# lookup's success does not run. (bash and zsh drop the rest of the line;
# fish goes on with the function's status.)
case_chooser_interrupt() {
  local ran="$SH_DIR/ran.$SH_KIND" and="&&"
  [ "$SH_KIND" = fish ] && and="; and"
  rm -f "$ran"
  sh_begin try "vorlix doc $and builtin echo ran >$ran"
  sh_go
  check "$SH_KIND: the chooser opens for Ctrl+C" sh_wait_screen "Vorlix v2.31"
  sh_keys C-c
  sh_run plain true
  check "$SH_KIND: after Ctrl+C the rest of the line does not run" test ! -e "$ran"
  check "$SH_KIND: Ctrl+C in the chooser stays" ended_in "$T/work/doc"
  if [ "$SH_KIND" = fish ]; then
    check "fish: Ctrl+C in the chooser gives status 130" same "$(cat "$SH_DIR/step.$((SH_STEP - 1)).rc")" 130
  fi
}

# /list: the candidates best first on standard output, no move: the
# directory the shell went to before the one it never visited.
case_list() {
  sh_run plain "vorlix /list doc >$SH_DIR/list.$SH_KIND"
  check "$SH_KIND: /list succeeds" same "$RC" 0
  check "$SH_KIND: /list prints the candidates best first" same_bytes "$SH_DIR/list.$SH_KIND" \
    "$T/work/doc"$'\n'"$T/old/doc"$'\n'
  sh_run try "vorlix /list zzz-nothing"
  check "$SH_KIND: /list of nothing fails" same "$RC" 1
  check "$SH_KIND: /list stays" ended_in "$T/work/doc"
}

# A lookup with a gone entry to take out of its index, while another holds
# the index's lock: it answers at once and leaves the prune (and the index)
# for a later lookup; the shell stays where it was.
case_busy_lock() {
  local held="$SH_DIR/held.$SH_KIND" lock
  # Beside doc in a folder that is there: proven gone, so it would be pruned.
  index_line "$T/work/busy-probe" >"$held"
  cp "$held" "$SH_DIR/before"
  exec {lock}>"$held.lock"
  flock "$lock"
  sh_run try "VORLIX_INDEX=$held vorlix busy-probe"
  exec {lock}>&-
  check "$SH_KIND: a lookup does not wait for a busy lock" same "$RC" 1
  check "$SH_KIND: a busy lock is not given up on" test -z "$(sh_output | grep -F 'gave up')"
  check "$SH_KIND: a busy lock leaves the index" same_file "$SH_DIR/before" "$held"
  check "$SH_KIND: a busy lock leaves the shell where it was" ended_in "$T/work/doc"
}

# An engine that fails, or answers what it was not offered (a shell's
# "command not found" on standard error, say), moves nothing and leaves the
# index as it was. The glue of a copy of vorlix beside a fake engine is
# loaded for this, then the real glue again.
case_engine_faults() {
  local fake="$SH_DIR/fake"
  if [ ! -e "$fake/vorlix" ]; then
    mkdir -p "$fake"
    cp "$VORLIX" "$fake/vorlix"
    cat >"$fake/vorlixcmp" <<'ENGINE'
#!/bin/sh
case $FAKE_ENGINE in
  missing) echo "vorlixcmp: command not found" >&2; exit 127 ;;
  garbage) echo "vorlixcmp: command not found" >&2; exit 1 ;;
  unoffered) printf '\\' >&2; exit 1 ;;
  crash) kill -SEGV $$ ;;
esac
ENGINE
    chmod +x "$fake/vorlixcmp"
  fi
  local real=$VORLIX
  VORLIX="$fake/vorlix"
  sh_run plain "$(load_line)"
  VORLIX=$real
  cp "$TARGET" "$SH_DIR/before"
  mkdir -p "$SH_DIR/no-engine"
  local mode says path
  for mode in absent missing garbage unoffered crash; do
    # Not executable beside vorlix, and a PATH without one installed, the
    # engine is as good as absent.
    path=""
    [ "$mode" = absent ] && chmod -x "$fake/vorlixcmp" && path="PATH=$SH_DIR/no-engine "
    case $mode in
      absent) says="cannot show the list of matches: vorlixcmp is neither beside vorlix nor on PATH" ;;
      missing) says="the chooser (vorlixcmp) failed (status 127); nothing was changed" ;;
      crash) says="the chooser (vorlixcmp) ended by signal 11; nothing was changed" ;;
      *) says="the chooser (vorlixcmp) gave back something it was not offered; nothing was changed" ;;
    esac
    sh_run try "${path}FAKE_ENGINE=$mode vorlix doc"
    check "$SH_KIND: engine $mode: the lookup fails" same "$RC" 1
    check "$SH_KIND: engine $mode: says so" shows "$says"
    check "$SH_KIND: engine $mode: stays" ended_in "$T/work/doc"
    check "$SH_KIND: engine $mode: the index is kept" same_file "$SH_DIR/before" "$TARGET"
    chmod +x "$fake/vorlixcmp"
  done
  sh_run plain "$(load_line)"
}

# More than 10000 lines match: asked for more of the name; /e still finds
# the one equal name among them.
case_many_candidates() {
  local big="$SH_DIR/big.$SH_KIND"
  {
    for ((i = 1; i <= 12000; i++)); do printf '%s\n' "\\nowhere\\item$i"; done
    index_line "$T/item"
  } >"$big"
  sh_run plain "VORLIX_INDEX=$big vorlix item /e"
  check "$SH_KIND: /e among 12000 candidates" ended_in "$T/item"
  sh_run try "VORLIX_INDEX=$big vorlix item"
  check "$SH_KIND: too many fails" same "$RC" 1
  check "$SH_KIND: too many asks for more" shows "more than 10000 directories could be meant; add a word of the path before it: vorlix WORD NAME"
  sh_run try "VORLIX_INDEX=$big vorlix '*'"
  check "$SH_KIND: * says the limit" shows "the list holds at most 10000 directories"
  check "$SH_KIND: too many stays" ended_in "$T/item"
}

# md and rd: the directory made or removed, the line added or dropped, the
# index still a symlink with its mode.
case_md_rd() {
  local new="$T/made here"
  sh_run plain true
  snap
  sh_run plain "vorlix md $(shell_word "$new")"
  check "$SH_KIND: md succeeds" same "$RC" 0
  check "$SH_KIND: md makes the directory" test -d "$new"
  { cat "$SH_DIR/snap.index" "$SH_DIR/snap.visits"; index_line "$new"; } | sorted >"$SH_DIR/want"
  check "$SH_KIND: md adds its line" same_file "$SH_DIR/want" "$TARGET"
  check "$SH_KIND: md keeps the symlinked index whole" index_kept_whole
  sh_run plain true
  snap
  sh_run plain "vorlix rd $(shell_word "$new")"
  check "$SH_KIND: rd succeeds" same "$RC" 0
  check "$SH_KIND: rd removes the directory" test ! -e "$new"
  cat "$SH_DIR/snap.index" "$SH_DIR/snap.visits" | grep -avxF "$(index_line "$new")" | sorted >"$SH_DIR/want"
  check "$SH_KIND: rd drops its line" same_file "$SH_DIR/want" "$TARGET"
  check "$SH_KIND: rd keeps the symlinked index whole" index_kept_whole
  check "$SH_KIND: md and rd stay" ended_in "$T/item"

  # md of what exists and rd of what is not empty fail, index untouched;
  # a tab in a path is shown escaped.
  cp "$TARGET" "$SH_DIR/before"
  sh_run try "vorlix md $(shell_word "$T/odd/"$'ta\tb')"
  check "$SH_KIND: md of an existing directory fails" same "$RC" 1
  check "$SH_KIND: md shows a tab escaped" shows "cannot make $T/odd/ta\tb: File exists"
  sh_run try "vorlix rd $(shell_word "$T/deep")"
  check "$SH_KIND: rd of a full directory fails" same "$RC" 1
  check "$SH_KIND: rd says why" shows "Directory not empty"
  check "$SH_KIND: failed md and rd leave the index" same_file "$SH_DIR/before" "$TARGET"

  # A directory gone since the scan: refused, its line taken out.
  rmdir "$T/gone"
  sh_run plain true
  snap
  sh_run try "vorlix gone"
  check "$SH_KIND: a gone directory is refused" same "$RC" 1
  check "$SH_KIND: a gone directory is reported" shows "no longer exists; it is taken out of the index"
  cat "$SH_DIR/snap.index" "$SH_DIR/snap.visits" | grep -avxF "$(index_line "$T/gone")" | sorted >"$SH_DIR/want"
  check "$SH_KIND: a gone directory's line goes" same_file "$SH_DIR/want" "$TARGET"
  check "$SH_KIND: pruning keeps the symlinked index whole" index_kept_whole

  if ((SH_MODES_BITE)); then
    chmod 000 "$TARGET"
    cp "$TARGET" "$SH_DIR/before"
    sh_run try "vorlix md $(shell_word "$T/unread")"
    check "$SH_KIND: md with an unreadable index fails" same "$RC" 1
    check "$SH_KIND: md with an unreadable index says why" shows "Permission denied"
    check "$SH_KIND: md with an unreadable index leaves it" same_file "$SH_DIR/before" "$TARGET"
    chmod 640 "$TARGET"
  fi
}

# 20 md at once: every directory recorded.
case_md_at_once() {
  local loop
  if [ "$SH_KIND" = fish ]; then
    loop="for i in (seq 20); vorlix md $(shell_word "$T/many")/m\$i &; end; wait"
  else
    loop="for i in {1..20}; do vorlix md $(shell_word "$T/many")/m\$i & done; wait"
  fi
  sh_run plain true
  snap
  sh_run plain "$loop"
  {
    cat "$SH_DIR/snap.index" "$SH_DIR/snap.visits"
    for ((i = 1; i <= 20; i++)); do index_line "$T/many/m$i"; done
  } | sorted >"$SH_DIR/want"
  check "$SH_KIND: 20 md at once are all recorded" same_file "$SH_DIR/want" "$TARGET"
  check "$SH_KIND: 20 md at once keep the index whole" index_kept_whole
}

# /init adds one guarded line after a line end of its own, once; /clear
# takes it out and leaves the user's lines as they were.
case_startup_file() {
  local original="$SH_DIR/profile.$SH_KIND"
  sh_run plain "vorlix /init"
  check "$SH_KIND: /init succeeds" same "$RC" 0
  check "$SH_KIND: /init names the file" shows "$RCFILE now loads vorlix"
  check "$SH_KIND: /init keeps the user's lines and ends the last" same_bytes \
    <(head -c "$(($(stat -c %s "$original") + 1))" "$RCFILE") "$(<"$original")"$'\n'
  local line
  line=$(tail -n 1 "$RCFILE")
  check "$SH_KIND: /init adds one line" same "$(wc -l <"$RCFILE")" "$(($(wc -l <"$original") + 2))"
  check "$SH_KIND: the line is guarded and marked" \
    bash -c '[[ $1 == *"$2"* && $1 == *"  # added by vorlix /init"?(", which "*) && ( $1 == "if [ -x "* || $1 == "if test -x "* ) ]]' _ \
    "$line" "$(printf %q "$VORLIX")"
  check "$SH_KIND: /init keeps the mode" same "$(stat -c %a "$RCFILE")" 640
  cp "$RCFILE" "$SH_DIR/inited"
  sh_run plain "vorlix /init"
  check "$SH_KIND: /init again changes nothing" same_file "$SH_DIR/inited" "$RCFILE"

  # --cmd j: the line is replaced by one that names the function j, which a
  # new shell then has, with its completion; /init without it puts the
  # plain line back.
  sh_run plain "vorlix /init --cmd j"
  check "$SH_KIND: /init --cmd j replaces the line" same_bytes "$RCFILE" \
    "$(head -n -1 "$SH_DIR/inited")"$'\n'"${line/init $SH_KIND/init $SH_KIND --cmd j}"$'\n'
  local first=$SH_SESSION
  sh_start "$SH_KIND" "$H" "$SHELL_CMD"
  sh_run plain "builtin cd -- $(shell_word "$T/elsewhere")"
  sh_tab_run "j targ"
  check "$SH_KIND: after --cmd j, Tab completes j's name" tabbed_to "j target"
  check "$SH_KIND: after --cmd j, j goes" ended_in "$T/deep/a/b/c/target"
  sh_stop
  SH_SESSION=$first
  sh_run plain "vorlix /init"
  check "$SH_KIND: /init puts the plain line back" same_file "$SH_DIR/inited" "$RCFILE"
  sh_run try "vorlix /init --cmd cd"
  check "$SH_KIND: /init --cmd cd is a usage error" same "$RC" 2
  check "$SH_KIND: /init --cmd cd leaves the file" same_file "$SH_DIR/inited" "$RCFILE"

  # A line the old shell script added is replaced in place, in a start-up
  # file that is a symlink (as dotfile managers make them), which stays one.
  if [ "$SH_KIND" = bash ]; then
    local dots="$SH_DIR/old-home/dotfiles"
    mkdir -p "$dots"
    printf '%s\n' "# the user's line" "[ -r '/x/vorlix.sh' ] && . '/x/vorlix.sh'  # added by vorlix /init" >"$dots/bashrc"
    printf '%s' "# the user's last line" >>"$dots/bashrc"
    chmod 600 "$dots/bashrc"
    ln -s dotfiles/bashrc "$SH_DIR/old-home/.bashrc"
    sh_run plain "HOME=$SH_DIR/old-home vorlix /init bash"
    # The line less the note that the user's file lacked its last line end.
    check "bash: /init replaces the old script's line in place" same_bytes "$dots/bashrc" \
      "# the user's line"$'\n'"${line/", which ended the line above"/}"$'\n'"# the user's last line"
    check "bash: a symlinked start-up file stays a symlink, its mode kept" \
      same "$(readlink "$SH_DIR/old-home/.bashrc") $(stat -c %a "$dots/bashrc") $(ls -A "$dots")" "dotfiles/bashrc 600 bashrc"
  fi

  # A new shell on the file: the line loads the glue under every setting.
  sh_start "$SH_KIND" "$H" "$SHELL_CMD"
  sh_run plain "vorlix target"
  check "$SH_KIND: the line /init added loads vorlix" ended_in "$T/deep/a/b/c/target"
  sh_stop
  SH_SESSION=$first

  sh_run plain "vorlix /clear"
  check "$SH_KIND: /clear succeeds" same "$RC" 0
  check "$SH_KIND: /clear gives the file back byte for byte" same_bytes "$RCFILE" "$(<"$original")"
  check "$SH_KIND: /clear keeps the mode" same "$(stat -c %a "$RCFILE")" 640
}

# Tab: a name completed on the command line (quoted for the shell, so that
# Enter then goes there); several components listed best first.
case_completion() {
  sh_run plain "builtin cd -- $(shell_word "$T/elsewhere")"
  sh_tab_run "vorlix targ"
  check "$SH_KIND: Tab completes the name" tabbed_to "vorlix target"
  check "$SH_KIND: the completed name is gone to" ended_in "$T/deep/a/b/c/target"
  # Odd names, completed from their start, come out quoted so that Enter
  # goes to them.
  local start name
  for name in 'sp ace' "quo'te" 'dq"x' '$dollar' 'back`tick' 'star*' $'caf\351' '-lead'; do
    start=$(shell_word "${name:0:3}")
    [[ $name == -* ]] && start="-- $start"
    sh_tab_run "vorlix $start"
    # The word changed (a lookup of the start alone would go there too).
    check "$SH_KIND: Tab on $(printf %q "${name:0:3}") changes the word" tab_changed "vorlix $start"
    check "$SH_KIND: Tab on $(printf %q "${name:0:3}") completes $(printf %q "$name")" ended_in "$T/odd/$name"
  done
  # A name is never run as code, looked up or completed.
  check "$SH_KIND: no name was run" same "$(find "$SH_DIR" -name HACKED)" ""
  # Completed past a : or =, where bash splits words for completion.
  for name in 'key:value' 'opt=val'; do
    sh_tab_run "vorlix ${name:0:5}"
    check "$SH_KIND: Tab on ${name:0:5} completes $name" tabbed_to "vorlix $name"
    check "$SH_KIND: the name completed past its ${name:3:1} is gone to" ended_in "$T/odd/$name"
  done
  # A path is completed as directories are.
  sh_run plain "builtin cd -- $(shell_word "$T")"
  sh_tab_run "vorlix ./p/pr"
  check "$SH_KIND: Tab completes a path" ended_in "$T/p/proj"
  # A word the user began to quote goes over as the user means it.
  sh_tab_run "vorlix 'sp a"
  check "$SH_KIND: Tab completes a quoted start" ended_in "$T/odd/sp ace"
  # Command words and shell names complete too.
  local words
  for words in "/cl:/clear" "init z:init zsh" "/scan --hi:/scan --hidden"; do
    sh_tab_complete "vorlix ${words%%:*}"
    check "$SH_KIND: Tab completes vorlix ${words##*:}" sh_wait_output "vorlix ${words##*:}"
    sh_clear_line
  done

  # fish shows only the names that start with what was typed when there
  # are such, and keeps their order.
  local rep="rep report repa prep xxrep "
  [ "$SH_KIND" = fish ] && rep="rep report repa "
  list_order rep "$rep"
  list_order ep "report repa rep deep prep xxrep "
  sh_run plain true
}

# Tab on a name several components contain: they are listed in the
# engine's order (the equal name, then the earlier the better, ties by
# path), and the command line keeps what was typed.
list_order() {
  local typed=$1 want=$2
  sh_type "vorlix $typed"
  sh_tab_list
  local listed="" deadline=$((SECONDS + 5))
  while ((SECONDS < deadline)); do
    listed=$(listing "$typed")
    [ "$listed" = "$want" ] && break
    sleep 0.02
  done
  check "$SH_KIND: Tab lists the names for $typed best first" same "$listed" "$want"
  check "$SH_KIND: Tab keeps $typed as typed" same "$(sh_screen | grep -a "vorlix $typed" | tail -n 1 | sed -e 's/.*\$ *//' -e 's/ *$//')" "vorlix $typed"
  sh_clear_line
  sh_run plain true
}

# The words listed below the command line "vorlix TYPED" typed after the
# last step (lines without a prompt), read a column at a time.
listing() {
  sh_screen | awk -v from="@step-$SH_STEP@" -v line="vorlix $1" '
      $0 == from { f = 1 } f == 1 && index($0, line) { f = 2; next } f == 2' |
    grep -av -e '\$' -e '^$' | awk '
    { for (i = 1; i <= NF; i++) cell[NR, i] = $i; if (NF > cols) cols = NF }
    END { for (c = 1; c <= cols; c++) for (r = 1; r <= NR; r++) if ((r, c) in cell) printf "%s ", cell[r, c] }'
}

# fish: cd - and prevd go back after a jump, as after fish's own cd.
case_fish_history() {
  # fish's cd calls count and echo.
  sh_run plain "builtin functions -e count echo"
  sh_run plain "builtin cd -- $(shell_word "$T/work")"
  sh_run plain "vorlix target"
  sh_run plain "cd -"
  check "fish: cd - after a jump" ended_in "$T/work"
  sh_run plain "vorlix target"
  sh_run plain "prevd"
  check "fish: prevd after a jump" ended_in "$T/work"
  sh_run plain "nextd"
  check "fish: nextd after prevd" ended_in "$T/deep/a/b/c/target"
  # fish's own cd keeps 25 directories back, and so does a jump.
  sh_run plain "for i in (command seq 26); vorlix target; builtin cd -- $(shell_word "$T/work"); end; \
builtin printf 'dirprev %s\\n' (builtin count \$dirprev)"
  check "fish: 26 jumps keep 25 directories back" shows "dirprev 25"
}

# A function named builtin takes over every builtin, and neither bash nor
# zsh lets the glue past it (fish keeps builtin, command and exec from
# functions): a lookup then fails, and never says it moved where it did not.
# The function lives in a subshell, which takes it away again, and calls
# nothing, as the profile's functions call builtin.
case_builtin_function() {
  [ "$SH_KIND" = fish ] && return 0
  local out="$SH_DIR/builtin.$SH_KIND.pwd" options=""
  # Without the glue's own options, the profile's no_unset would end the
  # subshell before it says where it is.
  [ "$SH_KIND" = zsh ] && options="unsetopt no_unset err_exit; "
  sh_run plain "builtin cd -- $(shell_word "$T/work")"
  sh_run try "( ${options}builtin() { (exit 7); }; vorlix target; s=\$?; pwd >$out; exit \$s )"
  check "$SH_KIND: a function named builtin: the lookup fails" test "$RC" != 0
  check "$SH_KIND: a function named builtin: the lookup stays" same_bytes "$out" "$T/work"$'\n'
}

shell_suite() {
  start_home "$1"
  case_glue_leaves_little
  case_usage
  case_scan
  case_scan_kept
  case_lookup
  case_builtin_function
  case_chooser
  case_chooser_interrupt
  case_list
  case_busy_lock
  case_engine_faults
  case_many_candidates
  case_md_rd
  case_md_at_once
  case_completion
  case_startup_file
  [ "$SH_KIND" = fish ] && case_fish_history
  check "$SH_KIND: no function of the user named like a command was called" none_hostile
  sh_stop
}

# An md while a scan of the same tree is between its walk and its write is
# kept. The scan is held there: it waits for the index's lock (held here),
# is stopped, and the lock goes to the md; then the scan goes on.
case_md_during_scan() {
  local race="$SH_DIR/race" scan_pid md_status
  mkdir -p "$race/tree/a" "$race/tree/b"
  # Only what is set here: no exclude file of whoever runs the tests.
  local run=(env -i HOME="$race" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 VORLIX_INDEX="$race/index" "$VORLIX")
  "${run[@]}" /scan "$race/tree" 2>/dev/null
  exec 9>"$race/index.lock"
  flock 9
  "${run[@]}" /scan "$race/tree" 2>/dev/null &
  scan_pid=$!
  check "md during a scan: the scan waits for the lock" \
    wait_for_process "$VORLIX" "/scan $race/tree" "$LOCK_WAIT"
  kill -STOP "$scan_pid"
  # Stopped for sure before the lock goes, or it might take it first.
  local state="" deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    state=$(awk '{ print $3 }' "/proc/$scan_pid/stat")
    [ "$state" = T ] && break
    sleep 0.01
  done
  check "md during a scan: the scan is stopped" same "$state" T
  flock -u 9
  exec 9>&-
  timeout 10 "${run[@]}" md "$race/tree/during"
  md_status=$?
  kill -CONT "$scan_pid"
  wait "$scan_pid"
  check "md during a scan: the scan succeeds" same "$?" 0
  check "md during a scan: md succeeds" same "$md_status" 0
  { index_line "$race/tree"; index_line "$race/tree/a"; index_line "$race/tree/b"
    index_line "$race/tree/during"; } | sorted >"$race/want"
  check "md during a scan: both are kept" same_file "$race/want" "$race/index"
}

# zsh without the completion system still completes, through compctl, in
# the engine's order; a completion system started after the glue in the
# start-up file is taken up at the first prompt, and the hook that does it
# is gone then.
case_zsh_without_compinit() {
  SH_KIND=zsh
  local home="$SH_DIR/zsh-plain" rc SH_COMPCTL
  mkdir -p "$home/tree/srcx" "$home/tree/asrcb" "$home/tree/src"
  local run=(env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 VORLIX_INDEX="$home/index" "$VORLIX")
  "${run[@]}" /scan "$home/tree" 2>/dev/null
  for rc in plain late; do
    # With the completion system loaded after the glue, it completes.
    SH_COMPCTL=0
    [ "$rc" = plain ] && SH_COMPCTL=1
    {
      echo "export VORLIX_INDEX='$home/index' VORLIX_NO_VISITS=1"
      echo "PS1='\$ '"
      [ "$rc" = plain ] && hostile_posix_lines "${HOSTILE_POSIX[@]}" "${HOSTILE_ZSH[@]}" "${HOSTILE_ZSH_COMPSYS[@]}"
      printf 'eval "$(%q init zsh)"\n' "$VORLIX"
      [ "$rc" = late ] && echo 'autoload -Uz compinit && compinit -u -d "$HOME/.zcompdump"'
    } >"$home/.zshrc"
    sh_start zsh "$home" "HOME=$home PATH=/usr/bin:/bin TERM=xterm-256color LC_ALL=C.UTF-8 zsh -d -i"
    sh_run plain true
    sh_run plain "builtin print -r -- \"hooks:\${(j:,:)precmd_functions}\" >$home/hooks.$rc"
    check "zsh, compinit $rc: the hook is gone after the first prompt" same "$(<"$home/hooks.$rc")" "hooks:"
    if [ "$rc" = late ]; then
      sh_run plain "builtin print -r -- \"\${_comps[vorlix]-}\" >$home/comps"
      check "zsh, compinit after the glue: the completion system takes it" same "$(<"$home/comps")" __vorlix_complete
    fi
    sh_begin plain "vorlix sr"
    sh_tab_list
    check "zsh, compinit $rc: Tab lists the names in the engine's order" sh_wait_screen "src    srcx   asrcb"
    sh_keys C-u
    sh_begin plain "vorlix srcx"
    sh_go
    sh_end
    check "zsh, compinit $rc: still goes" ended_in "$home/tree/srcx"
    check "zsh, compinit $rc: no function of the user named like a command was called" none_hostile
    sh_stop
  done
}

# Starts KIND with the glue loaded on an index of HOME/tree, in HOME.
#   start_glued_shell KIND HOME
start_glued_shell() {
  local home=$2 cmd
  mkdir -p "$home/.config/fish"
  env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 VORLIX_INDEX="$home/index" "$VORLIX" \
    /scan "$home/tree" 2>/dev/null
  case $1 in
    fish)
      printf '%s\n' "set -g fish_greeting ''" "function fish_prompt; builtin echo -n '\$ '; end" \
        "set -gx VORLIX_INDEX '$home/index'" "$(printf '%q init fish | source' "$VORLIX")" \
        >"$home/.config/fish/config.fish"
      cmd="fish -i" ;;
    *)
      printf '%s\n' "export VORLIX_INDEX='$home/index'" "PS1='\$ '" \
        "$(printf 'eval "$(%q init %s)"' "$VORLIX" "$1")" >"$home/rc"
      cp "$home/rc" "$home/.zshrc"
      cmd="bash --noprofile --rcfile $home/rc -i"
      [ "$1" = zsh ] && cmd="zsh -d -i" ;;
  esac
  sh_start "$1" "$home" "HOME=$home XDG_CONFIG_HOME=$home/.config PATH=/usr/bin:/bin TERM=xterm-256color" \
    "LC_ALL=C.UTF-8 VORLIX_NO_VISITS=1 $cmd"
}

# The engine stopped from outside (kill -TSTP) while the chooser is open.
# Through the glue the lookup is no job the shell could take back (bash and
# zsh run it in $(...), in the shell's own process group; fish reads its
# answer in the same job), so the engine goes on at once, takes the terminal
# again, and the lookup ends as usual. Run as a job of its own, vorlix stops
# with the engine: the shell's prompt comes, and fg brings the chooser back.
#   case_engine_stopped KIND
case_engine_stopped() {
  SH_KIND=$1
  local home="$SH_DIR/stopped-$1"
  mkdir -p "$home/tree/stopa" "$home/tree/stopb"
  start_glued_shell "$1" "$home"
  sh_run plain true
  local sig says=Stopped what
  [ "$1" = zsh ] && says=suspended
  # SIGSTOP gives the engine no say; SIGTSTP lets it give the terminal back
  # first (and in the group of bash's or zsh's own, which no shell of the
  # session can continue, the kernel does not stop it).
  for sig in TSTP STOP; do
    what="$1, SIG$sig on the engine"
    sh_begin plain "vorlix stop"
    sh_go
    check "$what: the chooser opens" sh_wait_screen "Vorlix v2.31"
    check "$what: the engine runs" wait_for_process "$BIN/vorlixcmp" "stop"
    kill -s "$sig" "$FOUND_PID"
    check "$what: the chooser is back" sh_wait_screen "Vorlix v2.31"
    sh_keys Down Enter
    sh_end 5
    check "$what: the lookup goes on and picks" ended_in "$home/tree/stopb"
    [ "$1" = fish ] && continue
    what="$1, SIG$sig on the engine of vorlix run as a job"
    rm -f "$home/out"
    sh_type "$(printf '%q' "$VORLIX") stop >$home/out"
    sh_keys Enter
    check "$what: the chooser opens" sh_wait_screen "Vorlix v2.31"
    check "$what: the engine runs" wait_for_process "$BIN/vorlixcmp" "stop"
    kill -s "$sig" "$FOUND_PID"
    check "$what: the prompt, with a stopped job" sh_wait_for sh_screen "$says" 2
    sh_type fg
    sh_keys Enter
    check "$what: fg brings the chooser back" sh_wait_screen "Vorlix v2.31"
    sh_keys Down Enter
    stopped_out() { cat "$home/out"; }
    check "$what: the pick is printed" sh_wait_for stopped_out "$home/tree/stopb" 5
    sh_run plain "builtin echo \$(jobs | wc -l) >$home/jobs"
    check "$what: no job left" same "$(cat "$home/jobs")" 0
  done
  sh_stop
}

# The terminal closed while the list is open (the window or the pane shut):
# the engine ends, and vorlix right after it, well within the 1.3 s it once
# took. Ended is a zombie or gone: once the shell has gone first, whoever
# adopts the orphan reaps it in its own time.
#   case_hangup KIND
case_hangup() {
  SH_KIND=$1
  local home="$SH_DIR/hangup-$1" engine lookup start elapsed state
  mkdir -p "$home/tree/hupa" "$home/tree/hupb"
  start_glued_shell "$1" "$home"
  sh_run plain true
  sh_begin plain "vorlix hup"
  sh_go
  check "$1, hang-up: the chooser opens" sh_wait_screen "Vorlix v2.31"
  check "$1, hang-up: the engine runs" wait_for_process "$BIN/vorlixcmp" "hup"
  engine=$FOUND_PID
  lookup=$(awk '{ print $4 }' "/proc/$engine/stat")
  start=$(date +%s%N)
  tm kill-pane -t "$SH_SESSION"
  ended() { state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null); [ -z "$state" ] || [ "$state" = Z ]; }
  while ! ended "$lookup" && (($(date +%s%N) - start < 3000000000)); do sleep 0.005; done
  elapsed=$((($(date +%s%N) - start) / 1000000))
  check "$1, hang-up: the engine has ended" ended "$engine"
  check "$1, hang-up: vorlix ends soon after the engine (${elapsed} ms)" test "$elapsed" -lt 500
}

for kind in "${KINDS[@]}"; do shell_suite "$kind"; done
[[ " ${KINDS[*]} " == *" bash "* ]] && case_md_during_scan
[[ " ${KINDS[*]} " == *" zsh "* ]] && case_zsh_without_compinit
for kind in "${KINDS[@]}"; do case_engine_stopped "$kind"; done
for kind in "${KINDS[@]}"; do case_hangup "$kind"; done

sh_summary
