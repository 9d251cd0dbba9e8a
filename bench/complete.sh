#!/usr/bin/env bash
# What Tab costs in bash at 1,000,000 lines: the glue's completion function
# run as readline runs it for "vorlix con", against bash starting and
# reading the glue alone (the floor). Target: within 10 ms above the floor.
# BEFORE=path/to/another/vorlix adds that build's glue and program as a
# row of the same run, interleaved.
#   bench/complete.sh          RUNS=51 bench/complete.sh   (default 101 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${RUNS:-101}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVORLIX_BENCH=ON -DVORLIX_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
python3 bench/make_complete_index.py "$data/index"
export VORLIX_INDEX=$data/index
build-bench/vorlix init bash >"$data/glue.bash"
setup="COMP_WORDS=(vorlix con); COMP_CWORD=1; COMP_LINE='vorlix con'; COMP_POINT=10"
# compopt says it runs outside completion; the count proves the names came.
tab() { echo ". '$1'; $setup; __vorlix_complete vorlix con vorlix 2>/dev/null; [[ \${#COMPREPLY[@]} == $2 ]]"; }
names=$(build-bench/vorlix --complete con | wc -l)
echo "$(wc -l <"$data/index") lines; 'con' is in $(grep -ic 'con[^\\]*$' "$data/index") last components, $names names"
rows=("floor: bash reads the glue" - bash --norc --noprofile -c ". '$data/glue.bash'; $setup; builtin :" \;
  "Tab on vorlix con" - bash --norc --noprofile -c "$(tab "$data/glue.bash" "$names")")
if [[ -n ${BEFORE-} ]]; then
  "$BEFORE" init bash >"$data/glue-before.bash"
  rows+=(\; "before: Tab on vorlix con" - bash --norc --noprofile -c "$(tab "$data/glue-before.bash" "$names")")
fi
table=$data/table
build-bench/bench/whole_process "$runs" "${rows[@]}" >"$table"
cat "$table"
median() { awk -v l="$1" 'substr($0, 1, length(l) + 1) == l " " { print $(NF-4) }' "$table"; }
above=$(awk -v a="$(median "Tab on vorlix con")" -v f="$(median "floor: bash reads the glue")" 'BEGIN { printf "%.3f", a - f }')
echo "Tab above the floor: $above ms: target within 10 ms: $(awk -v a="$above" 'BEGIN { print a <= 10 ? "met" : "MISSED" }')"
