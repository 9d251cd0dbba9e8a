# shellcheck shell=bash
# Sourced by the installed-package tests: a scratch home that nothing of
# whoever runs the tests reaches, a tree to index, and ok to count cases.
# Uses AUTOPKGTEST_TMP where autopkgtest gives one.
scratch=$(mktemp -d "${AUTOPKGTEST_TMP:-${TMPDIR:-/tmp}}/vorlix-installed-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_CACHE_HOME="$scratch/home/.cache" XDG_RUNTIME_DIR="$scratch/run"
export XDG_DATA_DIRS=/usr/local/share:/usr/share XDG_CONFIG_DIRS=/etc/xdg
export PATH=/usr/bin:/bin LC_ALL=C.UTF-8 TERM=dumb
unset VORLIX_INDEX VORLIX_NO_VISITS ENV BASH_ENV ZDOTDIR
mkdir -p "$HOME" "$scratch/tree/alpha/target" "$scratch/tree/beta/other"
mkdir -m 700 "$XDG_RUNTIME_DIR"
tree=$scratch/tree
vorlix /scan --quiet "$tree"

. "$(dirname "${BASH_SOURCE[0]}")/../../tests/check.sh"
# The command's output is the text given.
says() {
  local want=$1 got
  shift
  got=$("$@" 2>&1)
  [ "$got" = "$want" ] && return 0
  printf '  wanted [%s]\n  got    [%s]\n' "$want" "$got" >&2
  return 1
}
