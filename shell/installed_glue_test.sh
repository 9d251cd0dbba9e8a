#!/usr/bin/env bash
# The files an install makes beside the program: each whole glue is what
# `vorlix init SHELL` prints; the completion files complete and define
# neither the function nor the hook (a --cmd user gets no second one);
# fish's function file jumps and takes its hook up at the first call. Each
# names the program where that install put it: the build is installed into
# a scratch prefix with --prefix (as a ~/.local install is), and once more
# with DESTDIR and the prefix /usr (as the package is).
#   installed_glue_test.sh CMAKE BUILD-DIR
set -u
cmake=$1
build=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vorlix-installed-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_DATA_DIRS="$scratch/data" XDG_CONFIG_DIRS="$scratch/config" PATH=/usr/bin:/bin LC_ALL=C.UTF-8
export VORLIX_INDEX="$scratch/index"
unset VORLIX_NO_VISITS DESTDIR
mkdir -p "$HOME" "$scratch/tree/target" "$scratch/tree/other"
# A prefix every shell's glue writes bare or in plain single quotes.
prefix="$scratch/prefix"
if ! "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  ! DESTDIR="$scratch/dest" "$cmake" --install "$build" --prefix /usr >>"$scratch/install.log" 2>&1; then
  sed 's/^/  /' "$scratch/install.log" >&2
  echo "FAILED: cmake --install"
  exit 1
fi
program="$prefix/bin/vorlix"
"$program" /scan "$scratch/tree" 2>/dev/null

. "$(dirname "${BASH_SOURCE[0]}")/../tests/check.sh"

# Every file of the install that names the program or its data folder
# names this prefix's, and no other; under DESTDIR, no file names DESTDIR.
names_only() {
  local root=$1 at=$2 file bad=0 n=0 other
  while IFS= read -r -d '' file; do
    case $file in */bin/*) continue ;; esac
    grep -q 'bin/vorlix\|share/vorlix' "$file" || continue
    n=$((n + 1))
    other=$(grep -o "[^ '\"(=]*\(bin/vorlix\|share/vorlix\)" "$file" | grep -vxF -e "$at/bin/vorlix" -e "$at/share/vorlix")
    [ -z "$other" ] || { echo "  ${file#"$root"} names $other" >&2; bad=1; }
    if [ "$root" != "$at" ] && grep -qF "$root" "$file"; then
      echo "  ${file#"$root"} names DESTDIR" >&2
      bad=1
    fi
  done < <(find "$root" -type f -print0)
  # The twelve glue files, vorlix(1) and the scan service.
  [ "$n" = 14 ] || { echo "  $n files name the program or its folder, not 14" >&2; bad=1; }
  [ "$bad" = 0 ]
}
ok "--prefix: every file names the prefix's bin/vorlix" names_only "$prefix" "$prefix"
ok "DESTDIR and the prefix /usr: every file names /usr/bin/vorlix" names_only "$scratch/dest" /usr
share="$prefix/share"

for shell in bash zsh fish sh; do
  ok "vorlix.$shell is what init $shell prints" cmp -s "$share/vorlix/vorlix.$shell" <("$program" init "$shell")
done
ok "vorlix.elv is what init elvish prints" cmp -s "$share/vorlix/vorlix.elv" <("$program" init elvish)
ok "vorlix.xsh is what init xonsh prints" cmp -s "$share/vorlix/vorlix.xsh" <("$program" init xonsh)
# tcsh's eval reads the text as one line, so init prints it without its
# comments; the file, for source, keeps them.
ok "vorlix.tcsh is what init tcsh prints, with its comments" \
  cmp -s <(grep -v -e '^[[:blank:]]*#' -e '^[[:blank:]]*$' "$share/vorlix/vorlix.tcsh") <("$program" init tcsh)
ok "elvish's module is the whole glue" cmp -s "$share/elvish/lib/vorlix.elv" "$share/vorlix/vorlix.elv"

silent() {
  local out
  out=$("$@" 2>&1) && [ -z "$out" ] && return 0
  printf '  %s\n' "$out" | head -20 >&2
  return 1
}
ok "the bash completion: shellcheck" silent shellcheck --norc -s bash "$share/bash-completion/completions/vorlix"
ok "the zsh completion: zsh -n" silent zsh -f -n "$share/zsh/vendor-completions/_vorlix"
for file in vendor_completions.d/vorlix.fish vendor_functions.d/vorlix.fish; do
  ok "fish's $file: fish --no-execute" silent fish --no-config --no-execute "$share/fish/$file"
  ok "fish's $file: fish_indent --check" silent fish_indent --check "$share/fish/$file"
done

# bash: the completion, asked as readline would ask it, offers /scan.
bash_completion() {
  bash --norc --noprofile -c '
    . "$1"
    declare -F vorlix >/dev/null && { echo "defines vorlix"; exit 1; }
    [ -z "${PROMPT_COMMAND-}" ] || { echo "adds a hook"; exit 1; }
    COMP_WORDS=(vorlix /sc) COMP_CWORD=1 COMP_LINE="vorlix /sc" COMP_POINT=10
    __vorlix_complete vorlix /sc vorlix 2>/dev/null
    [ "${COMPREPLY[*]}" = /scan ] || { echo "offers [${COMPREPLY[*]}]"; exit 1; }
    complete -p vorlix' _ "$share/bash-completion/completions/vorlix" >"$scratch/bash.out" 2>&1 &&
    grep -q -- '-F __vorlix_complete vorlix$' "$scratch/bash.out" && return 0
  sed 's/^/  /' "$scratch/bash.out" >&2
  return 1
}
ok "bash: the completion file completes vorlix /sc, and only that" bash_completion

# zsh: compinit finds _vorlix by itself; nothing else is defined.
zsh_completion() {
  local out
  out=$(zsh -f -c 'fpath=("$1" $fpath); autoload -Uz compinit && compinit -u -d "$2"
    print -r -- "${_comps[vorlix]-none} ${+functions[vorlix]} ${#chpwd_functions}"' _ \
    "$share/zsh/vendor-completions" "$scratch/zcompdump" 2>&1)
  [ "$out" = "_vorlix 0 0" ] && return 0
  echo "  got [$out]" >&2
  return 1
}
ok "zsh: compinit takes _vorlix, which defines no function or hook" zsh_completion

# fish: no start-up line at all; completion, a jump, and the hook from
# the first use on (fish loads the function file at the first completion
# too, for its description).
fish_files() {
  local out want
  out=$(cd "$scratch/tree" && fish --no-config -c '
    set -p fish_complete_path $argv[1]/vendor_completions.d
    set -p fish_function_path $argv[1]/vendor_functions.d
    functions -q __vorlix_hook; and echo hook before the first use
    complete -C "vorlix /sc"
    vorlix target; and pwd
    functions -q __vorlix_hook; and echo hook after it
    builtin cd ../other' "$share/fish" 2>&1)
  want="/scan"$'\n'"$scratch/tree/target"$'\n'"hook after it"
  [ "$out" = "$want" ] && grep -qF 'other' "$VORLIX_INDEX.visits" 2>/dev/null && return 0
  echo "  got [$out], visits [$(cat "$VORLIX_INDEX.visits" 2>/dev/null)]" >&2
  return 1
}
ok "fish: the vendor files complete, jump and record visits" fish_files

summary
