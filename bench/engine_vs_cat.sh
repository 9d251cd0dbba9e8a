#!/usr/bin/env bash
# vorlixcmp with no window (no match; one match) against cat of the same
# 10,000-line index, under LC_ALL=C and under C.UTF-8 (cat sets its locale
# at its start, which costs it more under C.UTF-8; the engine only when a
# window opens). Target: at most 1.05x cat in both.
#   bench/engine_vs_cat.sh          RUNS=101 bench/engine_vs_cat.sh (default 201)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${RUNS:-201}
tools/deps python3
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVORLIX_BENCH=ON -DVORLIX_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" --target vorlixcmp whole_process >/dev/null
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
python3 bench/make_index.py "$data/few" 3
python3 bench/make_index.py "$data/one" 1
bin=build-bench/vorlixcmp
for locale in C C.UTF-8; do
  echo "== LC_ALL=$locale: 10,000 lines, $runs interleaved runs =="
  table=$data/table-$locale
  LC_ALL=$locale build-bench/bench/whole_process "$runs" \
    "cat (the floor)" - cat "$data/few" \; \
    "vorlixcmp, no match" - "$bin" "$data/few" zzzz \; \
    "vorlixcmp, one match" - "$bin" "$data/one" invoices >"$table"
  cat "$table"
  awk '$1 == "vorlixcmp," { x = $(NF-2); sub(/x$/, "", x)
    printf "%s %s: %sx cat: target at most 1.05x: %s\n", $1, $2 " " $3, x, (x + 0 <= 1.05 ? "met" : "MISSED") }' "$table"
done
