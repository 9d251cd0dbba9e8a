#!/usr/bin/env bash
# The manual pages as they are installed: mandoc's lint at every level,
# style included, and man's own formatter with its warnings, must both
# have nothing to say.
#   lint.sh PAGE...
set -uo pipefail
export LC_ALL=C.UTF-8 MANWIDTH=80
failed=0
for page in "$@"; do
  said=$(mandoc -Tlint -Wall "$page" 2>&1)
  if [[ -n $said ]]; then
    printf '%s\n' "$said"
    failed=1
  fi
  said=$(man --warnings -l "$page" 2>&1 >/dev/null)
  if [[ -n $said ]]; then
    printf 'man --warnings %s:\n%s\n' "$page" "$said"
    failed=1
  fi
done
((failed == 0)) && echo "clean: $*"
exit "$failed"
