#!/usr/bin/env bash
# The walk behind /scan against find and fd on generated trees of 10,000 and
# 100,000 directories: interleaved runs in one go, medians and peak resident
# memory, on every core and on two. Prints each figure beside its target.
#   bench/walk.sh            (RUNS_10K, RUNS_100K set the number of runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs_10k=${RUNS_10K:-31}
runs_100k=${RUNS_100K:-11}
cores=$(nproc)
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVORLIX_BENCH=ON -DVORLIX_TESTS=OFF >/dev/null
cmake --build build-bench -j "$cores" --target walk_bench whole_process vorlix vorlixcmp >/dev/null
bench=build-bench/bench
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# A tree of top x middle x 99 leaf directories, the names a project tree
# might have.
make_tree() {
  python3 - "$1" "$2" "$3" <<'PY'
import os, sys
base, top, middle = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for a in range(top):
    for b in range(middle):
        d = os.path.join(base, "project-%02d" % a, "module_%03d" % b)
        for c in range(99):
            os.makedirs(os.path.join(d, "src%02d" % c))
PY
}

# Runs the three side by side and prints the figures beside the targets.
#   compare LABEL RUNS TREE SPEEDUP_TARGET [taskset ARGS...]
compare() {
  local label=$1 runs=$2 tree=$3 target=$4
  shift 4
  local dirs
  dirs=$(find "$tree" -type d | wc -l)
  echo "== $label: $dirs directories, $runs interleaved runs =="
  local out
  out=$("$@" "$bench/whole_process" "$runs" \
    find - find "$tree" -type d \; \
    fdfind - fdfind -HI -t d . "$tree" \; \
    walker - "$bench/walk_bench" "$data/lines" "$tree" \; \
    "vorlix-scan" - sh -c 'rm -f "$1"; VORLIX_INDEX="$1" "$2" /scan "$3" 2>/dev/null' sh "$data/scan-index" "$root/build-bench/vorlix" "$tree" \; \
    "wrapper" - sh -c 'rm -f "$1"' sh "$data/no-index")
  echo "$out"
  echo "$out" | awk -v target="$target" -v dirs="$dirs" '
    $1 == "find" { find = $2 } $1 == "fdfind" { fd = $2 } $1 == "walker" { walk = $2; rss = $(NF - 1) }
    $1 == "vorlix-scan" { scan = $2; scan_rss = $(NF - 1) } $1 == "wrapper" { wrap = $2 }
    END {
      printf "walker: %.1fx faster than find (target >= %sx)\n", find / walk, target
      printf "walker: %.2fx the time of fdfind (target < 1)\n", walk / fd
      if (dirs > 50000) printf "walker: peak RSS %.1f MB (target < 16 MB)\n", rss / 1024
      # The shell that empties the index before each run is no part of the scan.
      printf "vorlix /scan into an empty index (walk, sort, write, fsync): %.1f ms beyond its wrapper'"'"'s %.1f ms, %.1fx faster than find (target >= %sx), peak RSS %.1f MB\n", scan - wrap, wrap, find / (scan - wrap), target, scan_rss / 1024
    }'
  echo
}

make_tree "$data/t10k" 10 10
make_tree "$data/t100k" 10 100
# Every run reads a warm cache alike.
find "$data" -type d >/dev/null

many_target=8
((cores >= 8)) || many_target="(none below 8 cores)"
compare "10k, all $cores cores" "$runs_10k" "$data/t10k" "$many_target"
compare "100k, all $cores cores" "$runs_100k" "$data/t100k" "$many_target"
compare "10k, 2 cores (taskset -c 0,1)" "$runs_10k" "$data/t10k" 2.5 taskset -c 0,1
compare "100k, 2 cores (taskset -c 0,1)" "$runs_100k" "$data/t100k" 2.5 taskset -c 0,1
wc -l <"$data/lines" | sed 's/^/walker wrote /; s/$/ lines for the last tree/'
