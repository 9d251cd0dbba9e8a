#!/usr/bin/env bash
# The systemd user units as an install leaves them: the build installed
# into a scratch home's ~/.local (where the user's systemd looks for them)
# passes systemd-analyze verify without a word, the service naming the
# program of that install (verify checks that it is there); installed with
# DESTDIR and the prefix /usr, as the package is, they go to
# /usr/lib/systemd/user and name /usr/bin/vorlix.
#   units_test.sh CMAKE BUILD-DIR
set -u
cmake=$1
build=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vorlix-units-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_RUNTIME_DIR="$scratch/run" XDG_DATA_DIRS="$scratch/data" XDG_CONFIG_DIRS="$scratch/config"
export PATH=/usr/bin:/bin LC_ALL=C.UTF-8 TERM=dumb SYSTEMD_PAGER="" SYSTEMD_COLORS=0
# verify looks each Documentation= page up: this install's pages, no other.
export MANPATH="$HOME/.local/share/man"
unset DESTDIR
mkdir -p "$HOME" "$scratch/data" "$scratch/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
prefix="$HOME/.local"
if ! "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  ! DESTDIR="$scratch/dest" "$cmake" --install "$build" --prefix /usr >>"$scratch/install.log" 2>&1; then
  sed 's/^/  /' "$scratch/install.log" >&2
  echo "FAILED: cmake --install"
  exit 1
fi

. "$(dirname "${BASH_SOURCE[0]}")/../tests/check.sh"
silent() {
  local out
  if out=$("$@" 2>&1) && [ -z "$out" ]; then return 0; fi
  printf '  %s\n' "$out" | head -20 >&2
  return 1
}
runs() {
  local unit=$1 want=$2 got
  got=$(sed -n 's/^ExecStart=//p' "$unit")
  [ "$got" = "$want" ] || { echo "  $unit runs [$got]" >&2; return 1; }
}
on_path() {
  systemd-analyze --user unit-paths 2>&1 | grep -qxF "$1" && return 0
  echo "  $1 is not on the user's unit path" >&2
  return 1
}

units="$XDG_DATA_HOME/systemd/user"
ok "a ~/.local install: the units are where the user's systemd looks" on_path "$units"
ok "a ~/.local install: the service scans with the program of this install" \
  runs "$units/vorlix-scan.service" "$prefix/bin/vorlix /scan --quiet"
ok "a ~/.local install: systemd-analyze verify --user says nothing" \
  silent systemd-analyze verify --user "$units/vorlix-scan.service" "$units/vorlix-scan.timer"
ok "DESTDIR and /usr: the service runs /usr/bin/vorlix" \
  runs "$scratch/dest/usr/lib/systemd/user/vorlix-scan.service" "/usr/bin/vorlix /scan --quiet"
ok "DESTDIR and /usr: the timer beside it" test -f "$scratch/dest/usr/lib/systemd/user/vorlix-scan.timer"

summary
