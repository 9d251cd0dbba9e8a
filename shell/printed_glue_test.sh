#!/usr/bin/env bash
# What `vorlix init SHELL` prints, as a user gets it: the shell's file from
# this folder, comments and all, with the program's path filled in, and
# clean under that shell's own checkers. The program runs from where it was
# built and as copies in a directory whose name needs quoting and in one
# that needs none, and prints the glue with each option it takes.
#   printed_glue_test.sh init|startup|gone|readme|shellcheck|zsh|fish|fish_indent|sh|elvish|tcsh|xonsh
#     PATH-OF-VORLIX
set -u
check=$1
built=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vorlix-glue-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Nothing of whoever runs the tests: no rc files, no fish config, no other
# vorlix on PATH.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_DATA_DIRS="$scratch/data" XDG_CONFIG_DIRS="$scratch/config" PATH=/usr/bin:/bin LC_ALL=C.UTF-8
unset VORLIX_INDEX
mkdir -p "$HOME"

. "$(dirname "${BASH_SOURCE[0]}")/../tests/check.sh"

# Each place the program runs from, and the word its path is in the glue of
# bash and zsh, then of fish.
odd="$scratch/it's a \$dir\\x"
plain="$scratch/bin_1-a"
mkdir -p "$odd" "$plain"
cp "$built" "$odd/vorlix"
cp "$built" "$plain/vorlix"
places=("$built" "$odd/vorlix" "$plain/vorlix")
posix_words=("'$built'" "'$scratch/it'\\''s a \$dir\\x/vorlix'" "'$plain/vorlix'")
fish_words=("" "'$scratch/it\\'s a \$dir\\\\x/vorlix'" "$plain/vorlix")

# The words after init SHELL: none, and --cmd with a short name and with
# one that holds each kind of character a name may (sh takes no -); --jump,
# alone and with --cmd.
options=("" "--cmd j" "--cmd go-to_2" "--jump" "--jump --cmd j")
options_of() {
  options=("" "--cmd j" "--cmd go-to_2" "--jump" "--jump --cmd j")
  case $1 in sh | tcsh) options=("" "--cmd j" "--cmd go_to2" "--jump" "--jump --cmd j") ;; esac
}

# Prints the glue of SHELL as the program at PLACE (an index into places)
# prints it with OPTIONS (words), into a file of its own; sets GLUE to the
# file. print_glue SHELL PLACE [OPTIONS]
print_glue() {
  GLUE="$scratch/glue.$2.$1"
  # shellcheck disable=SC2086 # the options are words
  "${places[$2]}" init "$1" ${3-} >"$GLUE"
}

# The glue file of SHELL, as init prints it, after the perl substitution
# DROP: tcsh's without its comments, as its eval reads the text as one line.
#   glue_text SHELL DROP
glue_text() {
  local file="$here/vorlix.$1"
  case $1 in
    elvish) file="$here/vorlix.elv" ;;
    xonsh) file="$here/vorlix.xsh" ;;
  esac
  if [ "$1" = tcsh ]; then
    perl -0pe "$2" "$file" | grep -v -e '^[[:blank:]]*#' -e '^[[:blank:]]*$'
  else
    perl -0pe "$2" "$file"
  fi
}

# The word the path of the program at place I is in SHELL's glue: word_for SHELL I.
word_for() {
  local path=${places[$2]}
  case $1 in
    fish) printf '%s' "${fish_words[$2]}" ;;
    elvish) printf "'%s'" "${path//\'/\'\'}" ;;
    tcsh) printf "'%s'" "${path//\'/\'\\\'\'}" ;;
    xonsh)
      if [[ $path =~ ^[A-Za-z0-9/._-]+$ ]]; then
        printf "'%s'" "$path"
      else
        printf "__import__('os').fsdecode(b'%s')" "$(printf '%s' "$path" | od -An -tx1 -v | tr -d ' \n' | sed 's/../\\x&/g')"
      fi ;;
    *) printf '%s' "${posix_words[$2]}" ;;
  esac
}

# The glue printed is the file with every @VORLIX@ replaced by WORD, every
# @CMD@ by the name --cmd gives (vorlix by default) and @JUMP@ by --jump
# when given; without it, the jump part and the blank line before it go.
prints_file() {
  local shell=$1 i=$2 word=$3 option=${4-} want jump='' drop='s/\n# --- jump part ---\n.*?# --- end of part ---\n//s'
  print_glue "$shell" "$i" "$option" || { echo "  init $shell $option: status $?" >&2; return 1; }
  local name=${option#--jump}
  name=${name# }
  name=${name#--cmd }
  [ -n "$name" ] || name=vorlix
  if [[ $option == --jump* ]]; then jump=' --jump' drop=''; fi
  # shellcheck disable=SC2001 # the word escaped for sed's replacement
  want=$(glue_text "$shell" "$drop" |
    sed "s|@VORLIX@|$(sed 's/[|&\\]/\\&/g' <<<"$word")|g; s|@CMD@|$name|g; s|@JUMP@|$jump|g"; echo .)
  [ "$(cat "$GLUE"; echo .)" = "$want" ] && return 0
  diff <(printf '%s' "${want%.}") "$GLUE" | head -20 | sed 's/^/  /' >&2
  return 1
}

# A usage error: status 2, nothing on standard output, the message named.
refused() {
  local says=$1 status
  shift
  "$built" init "$@" >"$scratch/out" 2>"$scratch/err"
  status=$?
  [ "$status" = 2 ] && [ ! -s "$scratch/out" ] && grep -qF -- "$says" "$scratch/err" && return 0
  echo "  init $*: status $status, out [$(cat "$scratch/out")], err [$(head -1 "$scratch/err")]" >&2
  return 1
}

same() { [ "$1" = "$2" ] || { printf '  expected [%s]\n  got      [%s]\n' "$2" "$1" >&2; return 1; }; }

# The command prints nothing on either output, whatever its status.
says_nothing() {
  local out
  out=$("$@" 2>&1)
  [ -z "$out" ] && return 0
  printf '%s\n' "$out" | head -20 | sed 's/^/  /' >&2
  return 1
}

# Runs CHECKER... on FILE's text joined into one line, as tcsh's eval
# reads it: one_line CHECKER... FILE.
one_line() {
  local file=${!#}
  tr '\n' ' ' <"$file" >"$file.line"
  "${@:1:$#-1}" "$file.line"
}

# Loads the xonsh glue in FILE in a session without a start-up file and
# checks what it defined: xonsh_loads FILE.
xonsh_loads() {
  # xonsh sources only a file named as its own.
  cp "$1" "$1.xsh"
  GLUE_FILE=$1.xsh xonsh --no-rc --no-script-cache -c '
source $GLUE_FILE
names = [n for n in aliases if getattr(aliases[n], "__name__", "") == "__vorlix_alias"]
assert names, "no alias"
assert any(h.__name__ == "__vorlix_hook" for h in events.on_chdir), "no hook"
assert names[0] in __xonsh__.completers, "no completer"
'
}

# Runs a checker on the glue each place prints with each option: clean
# SHELL CHECKER... (the checker gets the file last and must say nothing).
clean() {
  local shell=$1 i option out
  shift
  options_of "$shell"
  for i in "${!places[@]}"; do
    for option in "${options[@]}"; do
      print_glue "$shell" "$i" "$option"
      out=$("$@" "$GLUE" 2>&1) && [ -z "$out" ] && continue
      echo "  $* on the glue of ${places[$i]} $option:" >&2
      printf '%s\n' "$out" | head -30 | sed 's/^/  /' >&2
      return 1
    done
  done
}

case $check in
  init)
    for shell in bash zsh fish sh elvish xonsh tcsh; do
      options_of "$shell"
      for i in "${!places[@]}"; do
        word=$(word_for "$shell" "$i")
        # The path where it was built is no known name: fish's word is
        # checked at the other places.
        [ -n "$word" ] || continue
        for option in "${options[@]}"; do
          ok "init $shell $option from ${places[$i]} prints vorlix.$shell" prints_file "$shell" "$i" "$word" "$option"
        done
      done
      ok "init $shell into a full disk fails" bash -c '! "$1" init "$2" >/dev/full 2>/dev/null' _ "$built" "$shell"
    done
    ok "init of another shell is refused" refused "there is no glue for nosuch; these shells have one: bash, zsh, fish, sh, dash, ksh, mksh, elvish, xonsh, tcsh" nosuch
    ok "init without a shell is refused" refused "init takes one shell name: bash, zsh, fish, sh, dash, ksh, mksh, elvish, xonsh, tcsh"
    ok "init of two shells is refused" refused "init takes one shell name: bash, zsh, fish, sh, dash, ksh, mksh, elvish, xonsh, tcsh" bash zsh
    # Names --cmd refuses, and why.
    while IFS='|' read -r shell name says; do
      ok "init $shell --cmd [$name] is refused" refused "$says" "$shell" --cmd "$name"
    done <<'CASES'
bash|2j|--cmd 2j: a name is letters, digits, _ and -, not first a digit or -
bash|-j|--cmd -j: a name is letters, digits, _ and -
zsh||--cmd : a name is letters
fish|j k|--cmd j k: a name is letters
bash|j.k|--cmd j.k: a name is letters
zsh|caf\351|--cmd caf\\351: a name is letters
bash|cd|--cmd cd: bash has a builtin or keyword of that name
zsh|cd|--cmd cd: zsh has a builtin or keyword of that name
fish|cd|--cmd cd: fish has a builtin or keyword of that name
bash|if|bash has a builtin or keyword
bash|mapfile|bash has a builtin or keyword
zsh|print|zsh has a builtin or keyword
zsh|foreach|zsh has a builtin or keyword
fish|string|fish has a builtin or keyword
fish|end|fish has a builtin or keyword
bash|__vorlix_hook|--cmd __vorlix_hook: the glue keeps that name for itself
zsh|compdef|--cmd compdef: zsh's completion system has a function of that name
zsh|compinit|zsh's completion system has a function
zsh|compaudit|zsh's completion system has a function
bash|_j|--cmd _j: names starting with _ are the completion functions' own
zsh|_files|names starting with _ are the completion functions' own
fish|_j|names starting with _ are the completion functions' own
sh|_j|names starting with _ are the completion functions' own
sh|j-k|--cmd j-k: a name is letters, digits and _, not first a digit
sh|cd|--cmd cd: sh has a builtin or keyword of that name
tcsh|j-k|--cmd j-k: a name is letters, digits and _, not first a digit
tcsh|set|--cmd set: tcsh has a builtin or keyword of that name
elvish|put|--cmd put: elvish has a builtin or keyword of that name
xonsh|import|--cmd import: xonsh has a builtin or keyword of that name
ksh|typeset|ksh has a builtin or keyword
CASES
    ok "init --jump --cmd f is refused (fi)" refused "--jump --cmd f: the function that always lists would be fi, which bash keeps" bash --jump --cmd f
    ok "init --jump twice is refused" refused "--jump is given once" bash --jump --jump
    ok "init --cmd without a name is refused" refused "--cmd needs the name of the function" bash --cmd
    ok "init --cmd twice is refused" refused "--cmd is given once" bash --cmd j --cmd k
    ok "init --cmd NAME before the shell" cmp -s <("$built" init --cmd j zsh) <("$built" init zsh --cmd j)
    ;;
  startup)
    # The line /init writes, in each shell: it loads the glue, with --cmd
    # too, and once the program is gone it leaves status 0 for the first
    # prompt; it takes the place of the line in its old form, which /clear
    # takes out as well.
    mkdir -p "$scratch/gone"
    cp "$built" "$scratch/gone/vorlix"
    gone="$scratch/gone/vorlix"
    for shell in bash zsh fish sh; do
      case $shell in
        sh)
          rc="$HOME/.shrc"
          load=(dash -c '. "$1"' _)
          run=(dash -c '. "$1" && command -v "$2" >/dev/null' _)
          old="[ -x '$gone' ] && eval \"\$('$gone' init sh)\"  # added by vorlix /init"
          ;;
        bash)
          rc="$HOME/.bashrc"
          load=(bash --norc --noprofile -c '. "$1"' _)
          run=(bash --norc --noprofile -c '. "$1" && declare -F "$2" >/dev/null' _)
          old="[ -x '$gone' ] && eval \"\$('$gone' init bash)\"  # added by vorlix /init"
          ;;
        zsh)
          rc="$HOME/.zshrc"
          load=(zsh -f -c '. "$1"' _)
          run=(zsh -f -c '. "$1" && (( ${+functions[$2]} ))' _)
          old="[ -x '$gone' ] && eval \"\$('$gone' init zsh)\"  # added by vorlix /init"
          ;;
        fish)
          rc="$XDG_CONFIG_HOME/fish/config.fish"
          load=(fish --no-config -c 'source $argv[1]')
          run=(fish --no-config -c 'source $argv[1]; and functions -q $argv[2]')
          old="test -x $gone; and $gone init fish | source  # added by vorlix /init"
          ;;
      esac
      mkdir -p "$(dirname "$rc")"
      rm -f "$rc"
      for name in vorlix j; do
        option=()
        [ "$name" = vorlix ] || option=(--cmd "$name")
        "$gone" /init "$shell" "${option[@]}" 2>/dev/null
        ok "$shell: the line of /init ${option[*]} loads the glue" "${run[@]}" "$rc" "$name"
      done
      # --jump with --cmd: the line loads both functions, z and zi.
      "$gone" /init "$shell" --jump --cmd z 2>/dev/null
      ok "$shell: the line of /init --jump --cmd z loads z" "${run[@]}" "$rc" z
      ok "$shell: the line of /init --jump --cmd z loads zi" "${run[@]}" "$rc" zi
      ok "$shell: the line of /init --jump --cmd z says so" grep -qF -- "init $shell --jump --cmd z" "$rc"
      "$gone" /init "$shell" 2>/dev/null
      # What /init notes for /clear (the file was made) ends the marker's comment.
      line=$(sed -E 's/, which (made the file|ended the line above)//g' "$rc")
      ok "$shell: the line is an if, marked" grep -qE '^if .*(fi|end)  # added by vorlix /init(, which [a-z ]+)?$' "$rc"
      printf '%s\n' "# the user's" "$old" "# the user's last" >"$rc"
      "$gone" /init "$shell" 2>/dev/null
      ok "$shell: /init puts the line in place of its old form" \
        cmp -s "$rc" <(printf '%s\n' "# the user's" "$line" "# the user's last")
      rm "$gone"
      ok "$shell: the line leaves status 0 once the program is gone" "${load[@]}" "$rc"
      cp "$built" "$gone"
      printf '%s\n' "# the user's" "$old" "# the user's last" >"$rc"
      "$gone" /clear "$shell" 2>/dev/null
      ok "$shell: /clear takes out the line in its old form" \
        cmp -s "$rc" <(printf '%s\n' "# the user's" "# the user's last")
    done
    # dash reads the file ENV names; where the environment sets none, /init
    # sets it in ~/.profile, once, for dash alone (ksh93 and mksh read their
    # own files), and unexported; /clear takes it out too.
    profile_line='if [ -z "${KSH_VERSION-}" ]; then ENV=$HOME/.shrc; fi  # added by vorlix /init, which made the file'
    rm -f "$HOME/.shrc" "$HOME/.profile"
    "$gone" /init sh 2>/dev/null
    "$gone" /init sh 2>/dev/null
    ok "sh: ~/.profile sets ENV, once" cmp -s "$HOME/.profile" <(printf '%s\n' "$profile_line")
    # What ENV is after ~/.profile, in the shell and in one it starts
    # (ksh93 has a default of its own).
    while read -r shell want; do
      ok "$shell: a login's ~/.profile sets ENV to [$want]" \
        same "$("$shell" -c '. "$HOME/.profile"; echo "${ENV-unset}" "$(dash -c "echo \${ENV-unset}")"')" "$want"
    done <<CASES
dash $HOME/.shrc unset
ksh $HOME/.kshrc unset
mksh unset unset
CASES
    ENV="$scratch/env file" "$gone" /init sh 2>/dev/null
    ok "sh: with ENV set, the file it names" "${run[@]}" "$scratch/env file" vorlix
    ok "sh: with ENV set, ~/.profile as it was" cmp -s "$HOME/.profile" <(printf '%s\n' "$profile_line")
    "$gone" /clear sh 2>/dev/null
    ok "sh: /clear takes the ENV line out, and ~/.profile that /init made" test ! -e "$HOME/.profile"
    ok "sh: /clear takes ~/.shrc, which /init made" test ! -e "$HOME/.shrc"
    printf '%s\n' "# the user's profile" >"$HOME/.profile"
    cp "$HOME/.profile" "$scratch/profile.before"
    "$gone" /init sh 2>/dev/null
    "$gone" /clear sh 2>/dev/null
    ok "sh: /clear gives ~/.profile back as it was" cmp -s "$HOME/.profile" "$scratch/profile.before"
    # A ~/.profile that sets ENV itself names dash's file: /init changes
    # nothing and says where the line goes.
    printf '%s\n' 'ENV=$HOME/.myenv; export ENV' >"$HOME/.profile"
    cp "$HOME/.profile" "$scratch/profile.before"
    rm -f "$HOME/.shrc"
    "$gone" /init sh 2>"$scratch/err"
    ok "sh: a ~/.profile that sets ENV is left as it was" cmp -s "$HOME/.profile" "$scratch/profile.before"
    ok "sh: ... and no ~/.shrc is made" test ! -e "$HOME/.shrc"
    ok "sh: ... and /init says where the line goes" grep -q "sets ENV itself" "$scratch/err"
    rm -f "$HOME/.profile"
    ENV='$HOME/x' "$gone" /init sh 2>"$scratch/err"
    ok "sh: an ENV that needs expanding is refused" grep -q "ENV is no plain absolute path" "$scratch/err"
    # fish loads a vendor function file that calls this program by itself:
    # /init fish adds no line then, says so, and takes out one it added
    # before; a file of another program's, or --cmd, still gets the line.
    fish_rc="$XDG_CONFIG_HOME/fish/config.fish"
    vendor="$XDG_DATA_HOME/fish/vendor_functions.d"
    mkdir -p "$vendor"
    "$gone" init fish >"$vendor/vorlix.fish"
    rm -f "$fish_rc"
    "$gone" /init fish 2>"$scratch/err"
    ok "fish: with the vendor function, /init adds no line" test ! -e "$fish_rc"
    ok "fish: with the vendor function, /init says so" \
      grep -qF "vorlix: fish loads vorlix by itself, from $vendor/vorlix.fish at the first call: nothing is added to $fish_rc" "$scratch/err"
    "$gone" /init fish --cmd j 2>/dev/null
    ok "fish: with the vendor function, /init --cmd j adds its line" grep -qF -- '--cmd j | source; end  # added by vorlix /init, which made' "$fish_rc"
    "$gone" /init fish 2>"$scratch/err"
    ok "fish: with the vendor function, /init takes out the line it added" test ! -e "$fish_rc"
    "$built" init fish >"$vendor/vorlix.fish"
    "$gone" /init fish 2>/dev/null
    ok "fish: with another program's vendor function, /init adds the line" grep -qF "$gone init fish" "$fish_rc"
    rm -r "$vendor" "$fish_rc"
    # tcsh's line loads the alias; tcsh reads ~/.tcshrc, or ~/.cshrc where
    # there is none, and /init writes the one it reads.
    "$gone" /init tcsh 2>/dev/null
    ok "tcsh: the line of /init loads the alias" test -n "$(tcsh -f -c 'source ~/.tcshrc; alias vorlix')"
    "$gone" /clear tcsh 2>/dev/null
    : >"$HOME/.cshrc"
    "$gone" /init tcsh 2>/dev/null
    ok "tcsh: /init writes ~/.cshrc where tcsh reads that" grep -q '# added by vorlix /init$' "$HOME/.cshrc"
    ok "tcsh: and makes no ~/.tcshrc" test ! -e "$HOME/.tcshrc"
    "$gone" /clear tcsh 2>/dev/null
    ok "tcsh: /clear gives ~/.cshrc back" test ! -s "$HOME/.cshrc"
    rm "$HOME/.cshrc"
    for name in ksh mksh; do
      "$gone" /init "$name" 2>/dev/null
      ok "$name: /init writes ~/.${name}rc" "$name" -c '. "$1" && typeset -f vorlix >/dev/null' _ "$HOME/.${name}rc"
    done
    ;;
  gone)
    # A session that loaded the glue outlives the program (the package
    # removed): moving about and completing say nothing. Each shell runs its
    # hook as its prompt would and asks for the completion of "vorlix ta".
    mkdir -p "$scratch/gone" "$scratch/tree/target"
    while IFS='|' read -r shell script; do
      cp "$built" "$scratch/gone/vorlix"
      "$scratch/gone/vorlix" init "$shell" >"$scratch/glue.$shell"
      rm "$scratch/gone/vorlix"
      case $shell in
        fish) run=(fish --no-config -c "$script" "$scratch/glue.$shell" "$scratch/tree") ;;
        zsh) run=(zsh -f -c "$script" _ "$scratch/glue.$shell" "$scratch/tree") ;;
        *) run=("$shell" -c "$script" _ "$scratch/glue.$shell" "$scratch/tree") ;;
      esac
      ok "$shell: with the program gone, cd and Tab say nothing" says_nothing "${run[@]}"
    done <<'CASES'
fish|source $argv[1]; cd $argv[2]; cd target; complete -C 'vorlix ta' >/dev/null
bash|. "$1"; cd "$2"; __vorlix_hook; COMP_WORDS=(vorlix ta) COMP_CWORD=1 COMP_LINE="vorlix ta" __vorlix_complete vorlix ta vorlix
zsh|. "$1"; cd "$2"; __vorlix_hook
dash|. "$1"; cd "$2"; __vorlix_hook
CASES
    ;;
  readme)
    # The start-up lines docs/guide.md gives to write by hand: each is quiet,
    # with status 0, once the program is gone, and a line that finds the
    # program on PATH loads the function.
    mkdir -p "$scratch/on-path"
    seen=""
    while IFS= read -r line; do
      case $line in
        *elvish*) shell=(elvish -norc -c) defined='' ;;
        *xonsh*) shell=(xonsh --no-rc -c) defined='assert "vorlix" in aliases' ;;
        *tcsh*) shell=(tcsh -f -c) defined='' ;;
        *fish*) shell=(fish --no-config -c) defined='functions -q vorlix' ;;
        *zsh*) shell=(zsh -f -c) defined='(( ${+functions[vorlix]} ))' ;;
        *bash*) shell=(bash --norc --noprofile -c) defined='declare -F vorlix >/dev/null' ;;
        *) shell=(dash -c) defined='command -v vorlix >/dev/null' ;;
      esac
      seen+=" ${shell[0]}"
      ok "guide: [$line] is quiet once the program is gone" same "$(PATH=/usr/bin:/bin "${shell[@]}" "$line" 2>&1; echo "status $?")" "status 0"
      # (elvish loads its glue only at a prompt, where the editor is.)
      case $line in
        *elvish*) ;;
        *"command -"[vq]" vorlix"* | *"which('vorlix')"*)
          cp "$built" "$scratch/on-path/vorlix"
          ok "guide: [$line] loads the function" env PATH="$scratch/on-path:/usr/bin:/bin" "${shell[@]}" "$line; $defined"
          rm "$scratch/on-path/vorlix" ;;
      esac
    done < <(grep -o '`if [^`]*vorlix[^`]*`' "$here/../docs/guide.md" | tr -d '`' | sed 's/\\|/|/g' | grep -v PROGRAM | sort -u)
    for shell in bash zsh fish dash elvish xonsh tcsh; do
      ok "guide: it gives a start-up line for $shell" test -n "$(grep -ow "$shell" <<<"$seen")"
    done
    ;;
  shellcheck) ok "shellcheck -s bash" clean bash shellcheck --norc -s bash ;;
  zsh) ok "zsh -n" clean zsh zsh -f -n ;;
  fish) ok "fish --no-execute" clean fish fish --no-config --no-execute ;;
  fish_indent) ok "fish_indent --check" clean fish fish_indent --check ;;
  elvish) ok "elvish -compileonly" clean elvish elvish -compileonly ;;
  complete)
    # Tab in elvish and tcsh hands the program the words after the command
    # and offers what it prints ("cop": the command word copyright), after a
    # blank too (every command word). elvish's completer alone, as its
    # editor is there only at a prompt.
    { echo 'use builtin'
      "$built" init elvish | awk '/^var __vorlix_complete/ { p = 1 } p { print } p && /^}/ { exit }'
      echo 'builtin:to-lines [($__vorlix_complete vorlix cop)]'
    } >"$scratch/complete.elv"
    ok "elvish: Tab offers what the program offers" \
      same "$(elvish -norc "$scratch/complete.elv" 2>&1)" "$("$built" --complete cop)"
    "$built" init tcsh >"$scratch/glue.tcsh"
    printf 'source %s\nset COMMAND_LINE = "vorlix cop"\n__vorlix_complete\nset COMMAND_LINE = "vorlix "\n__vorlix_complete\n' \
      "$scratch/glue.tcsh" >"$scratch/complete.tcsh"
    ok "tcsh: Tab offers what the program offers" \
      same "$(tcsh -f "$scratch/complete.tcsh" 2>&1)" "$("$built" --complete cop; "$built" --complete "")" ;;
  tcsh)
    ok "tcsh -n" clean tcsh tcsh -f -n
    # What eval reads: the whole text as one line.
    ok "tcsh -n, the text as one line" clean tcsh one_line tcsh -f -n ;;
  xonsh)
    # xonsh has no checker of its own: the glue is loaded in a session of
    # no start-up file, which must define the alias, the hook and the
    # completer and say nothing.
    ok "xonsh --no-rc loads it" clean xonsh xonsh_loads ;;
  sh)
    ok "shellcheck -s sh" clean sh shellcheck --norc -s sh
    ok "dash -n" clean sh dash -n
    ok "ksh -n" clean sh ksh -n
    ok "mksh -n" clean sh mksh -n
    # The same text, whichever of the three is named.
    for name in dash ksh mksh; do
      ok "init $name prints the glue of sh" cmp -s <("$built" init "$name") <("$built" init sh)
    done
    ;;
  *)
    echo "no check named $check" >&2
    exit 2
    ;;
esac
summary
