# Programs and fish files named like ours, where a machine with another
# vorlix installed has them: first on every PATH the suites give, and in
# the data dirs of every shell they start. A suite passes only when what
# runs is the build under test, called by its path.
#   make_decoys DIR: fills DIR; sets DECOY_BIN and DECOY_DATA
make_decoys() {
  DECOY_BIN="$1/bin" DECOY_DATA="$1/share"
  local fish="$DECOY_DATA/fish" p
  mkdir -p "$DECOY_BIN" "$fish/vendor_functions.d" "$fish/vendor_completions.d"
  for p in vorlix vorlixcmp; do
    printf '#!/bin/sh\necho "the decoy %s on PATH ran" >&2\nexit 99\n' "$p" >"$DECOY_BIN/$p"
    chmod 755 "$DECOY_BIN/$p"
  done
  printf 'function vorlix\n  echo "the decoy vorlix.fish ran" >&2\n  return 99\nend\n' \
    >"$fish/vendor_functions.d/vorlix.fish"
  # builtin: the hostile profiles define a function named complete.
  printf 'builtin complete -c vorlix -f -a decoy-completion\n' >"$fish/vendor_completions.d/vorlix.fish"
}
