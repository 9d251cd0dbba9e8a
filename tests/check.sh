# Counted checks for the test scripts that are not driven in tmux: source
# it, run `ok WHAT COMMAND...` for each check, end with `summary`, which
# prints "N passed, M failed" and fails when any did.
# shellcheck shell=bash
passed=0 failed=0
ok() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what" >&2
  fi
}
summary() {
  echo "$passed passed, $failed failed"
  [ "$failed" = 0 ]
}
