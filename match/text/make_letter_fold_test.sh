#!/usr/bin/env bash
# The letter-fold table's maker on small data of its own: what it refuses,
# with a word and no table, and that it writes nothing but its table, as a
# new file, whatever stands at the table's path.
#   make_letter_fold_test.sh MAKE_LETTER_FOLD
set -u
maker=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vorlix-fold-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export LC_ALL=C
. "$(dirname "${BASH_SOURCE[0]}")/../../tests/check.sh"

fold=$scratch/CaseFolding.txt data=$scratch/UnicodeData.txt out=$scratch/table.inc
printf '0041; C; 0061; # LATIN CAPITAL LETTER A\n' >"$fold"
printf '%s\n' '0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;' \
  '0061;LATIN SMALL LETTER A;Ll;0;L;;;;;N;;;0041;;0041' >"$data"
# A folding that takes four times its bytes.
printf '0042; C; 0062 0062 0062 0062; # B\n' >"$scratch/growing"
# Pools of 32,768 bytes, one more than 15 bits hold, and of 32,767: the
# first byte, 3,276 forms of 9 bytes with their lengths, and one of 6 or 5.
pool() {  # LAST-FORM
  for ((c = 0x4E00; c < 0x4E00 + 3276; c++)); do
    printf '%04X; C; 3042 3044 3046; # X\n' "$c"
  done
  printf '6000; C; %s; # X\n' "$1"
}
pool "3042 3044" >"$scratch/crowded"
pool "0061 0062 3042" >"$scratch/roomy"

# runs ARGS...: the maker's status and what it said, in $status and $said.
runs() {
  rm -f "$out" "$out.new"
  status=0
  said=$("$maker" "$@" 2>&1) || status=$?
}
refused() {  # STATUS WORDS: refused so, naming WORDS, no table left behind
  [ "$status" = "$1" ] && [[ $said == *"$2"* ]] && [ ! -e "$out" ] && [ ! -e "$out.new" ]
}

runs
ok "no arguments: its usage" refused 2 "usage: make_letter_fold"
runs "$scratch/missing" "$data" "$out"
ok "a missing CaseFolding.txt" refused 1 "$scratch/missing"
runs "$fold" "$scratch/missing" "$out"
ok "a missing UnicodeData.txt" refused 1 "$scratch/missing"
runs "$scratch/growing" "$data" "$out"
ok "a folding beyond LETTER_FOLD_GROWTH" refused 1 "raise LETTER_FOLD_GROWTH"
runs "$scratch/crowded" "$data" "$out"
ok "a pool beyond 15 bits" refused 1 "the pool outgrew"
runs "$scratch/roomy" "$data" "$out"
ok "a pool of 15 bits" test "$status" = 0 -a -s "$out"
runs "$fold" "$data" "$scratch/no-folder/table.inc"
ok "a table in a missing folder" test "$status" = 1 -a ! -e "$scratch/no-folder"
ok "a table in a missing folder: its name said" grep -qF "$scratch/no-folder/table.inc" <<<"$said"

runs "$fold" "$data" "$out"
ok "good data: a table, nothing beside it, not a word" test "$status" = 0 -a -s "$out" -a ! -e "$out.new" -a -z "$said"
ok "good data: a letter's form as long as itself" grep -q "FOLD_GROWTH = 1," "$out"

# Whatever is in the way is replaced, never written through: a link at the
# table's path to the data, a link where the new file is made, a folder.
cp "$data" "$scratch/data.copy"
rm -f "$out" "$out.new"
ln -s "$data" "$out"
ln -s "$data" "$out.new"
"$maker" "$fold" "$data" "$out" >/dev/null 2>&1
ok "links in the way: the data untouched" cmp -s "$data" "$scratch/data.copy"
ok "links in the way: the table a file of its own" test -f "$out" -a ! -L "$out" -a ! -e "$out.new"
rm -f "$out"
mkdir "$out"
status=0
said=$("$maker" "$fold" "$data" "$out" 2>&1) || status=$?
ok "a folder at the table's path: refused, naming it" test "$status" = 1 -a -d "$out" -a ! -e "$out.new"
ok "a folder at the table's path: its name said" grep -qF "$out" <<<"$said"

summary
