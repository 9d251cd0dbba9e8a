#!/usr/bin/env bash
# vorlix(1) as a reader sees it, rendered by man and by mandoc: each
# command's tag stands whole on its own line (or, when short, before its
# text on the same line), its text beginning below it; SEE ALSO names the
# pages a user of the timer or of cron needs.
#   render.sh VORLIX.1
set -uo pipefail
export LC_ALL=C.UTF-8 MANWIDTH=80 TERM=dumb
unset MAN_KEEP_FORMATTING MANOPT
page=$1
failed=0

# tag | the first words of its text
entries=(
  "[word...] name [/e]|Go to the directory"
  "dir|A name that holds"
  "/list [--scores] name [/e]|Print the directories"
  "/scan [options] [dir...]|Index every directory"
  "md dir, rd dir|Make or remove a directory"
  "/forget dir...|Take each"
  "/add dir...|Add existing directories"
  "copyright|Show the version"
)

# The entry's tag must be a line by itself, its text starting on the
# next; or the tag, two blanks or more, and the text on one line.
tag_stands_alone() {
  local text=$1 tag=$2 body=$3 line next found=0
  while IFS= read -r line; do
    line=${line#"${line%%[! ]*}"}
    # man spreads a justified line's words apart.
    next=$(tr -s ' ' <<<"$line")
    if ((found)); then
      [[ $next == "$body"* ]] && return 0
      echo "  after [$tag] comes [$line]" >&2
      return 1
    fi
    [[ $line == "$tag  "* && $next == "$tag $body"* ]] && return 0
    [[ $line == "$tag" ]] && found=1
  done <<<"$text"
  echo "  no line holds the tag [$tag] alone" >&2
  return 1
}

for renderer in man mandoc; do
  case $renderer in
    man) text=$(man -l "$page" 2>&1 | col -bx) ;;
    mandoc) text=$(mandoc -Tutf8 "$page" 2>&1 | col -bx) ;;
  esac
  for entry in "${entries[@]}"; do
    if ! tag_stands_alone "$text" "${entry%%|*}" "${entry#*|}"; then
      echo "FAILED: $renderer: the entry ${entry%%|*}" >&2
      failed=1
    fi
  done
  also=$(sed -n '/^SEE ALSO/,/^[A-Z]/p' <<<"$text" | tr -s ' \n' ' ')
  for name in 'cron(8)' 'systemd.timer(5)'; do
    if [[ $also != *" $name"* ]]; then
      echo "FAILED: $renderer: SEE ALSO does not name $name: [$also]" >&2
      failed=1
    fi
  done
done
((failed == 0)) && echo "renders right: $page"
exit "$failed"
