# The set-up the lookup and hook benchmarks share, sourced by each of them
# after `set -euo pipefail`:
#   root, and the working directory: the project's root
#   vorlix           the release build's program, built in build-bench
#   measure          whole_process, pinned to BENCH_CPUS when that is set
#                    (a taskset list, e.g. 2,3)
#   data             a scratch folder, removed when the script ends
#   median_of TABLE LABEL, verdict A OP B, minus A B, sum A B, show, load
# shellcheck shell=bash
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVORLIX_BENCH=ON -DVORLIX_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
# shellcheck disable=SC2034 # used by the scripts that source this
vorlix=$root/build-bench/vorlix
measure=("$root/build-bench/bench/whole_process")
if [[ -n ${BENCH_CPUS-} ]]; then measure=(taskset -c "$BENCH_CPUS" "${measure[@]}"); fi
data=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/vorlix-bench.XXXXXX")
trap 'rm -rf "$data"' EXIT

# The median (ms) of LABEL in a whole_process table.
median_of() { awk -v l="$2" 'substr($0, 1, length(l) + 1) == l " " { print $(NF-4) }' "$1"; }
# verdict A OP B: "met" when the comparison of two numbers holds (OP < or <=).
verdict() { awk -v a="$1" -v b="$3" -v op="$2" 'BEGIN {
  ok = op == "<" ? a < b : a <= b; print ok ? "met" : "MISSED" }'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
sum() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a + b }'; }
# The scratch folder's name out of what a table prints.
show() { sed "s|$data|(scratch)|g"; }
# The load average (1, 5, 15 minutes), to print beside a table.
load() { cut -d' ' -f1-3 /proc/loadavg; }
