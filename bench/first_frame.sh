#!/usr/bin/env bash
# `vorlix NAME` with 10,000 candidates, all existing directories, from its
# start to the list's first complete frame on an 80 x 25 pseudo-terminal
# (bench/pty_chooser.cc), on every CPU and on two. The index is written by
# `vorlix /scan` (names file and all), 500 of the candidates have uses in
# the store, and the lookup runs in a directory with 20 folders of its own.
# VORLIX=PATH measures another build of the program (its vorlixcmp beside it).
# Targets: 6 ms on every CPU, 12 ms on two.
#   bench/first_frame.sh          RUNS=31 bench/first_frame.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${RUNS:-31}
if [ ! -x build-bench/bench/pty_chooser ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVORLIX_BENCH=ON -DVORLIX_TESTS=OFF >/dev/null
  cmake --build build-bench -j "$(nproc)" >/dev/null
fi
vorlix=${VORLIX:-$root/build-bench/vorlix}
pty=$root/build-bench/bench/pty_chooser
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
python3 - "$data/tree" "$data/ranks" <<'PY'
import os, sys
tree, ranks = sys.argv[1], sys.argv[2]
with open(ranks, "w") as out:
    for i in range(10000):
        d = "%s/home/mara/p%05d/caf\u00e9-%d/invoices" % (tree, i, i % 97)
        os.makedirs(d)
        if i % 20 == 3:
            out.write("%d %s\n" % (1 + i % 7, d))
for i in range(20):
    os.makedirs("%s/home/mara/work/project-%d" % (tree, i))
PY
export VORLIX_INDEX=$data/index HOME=$data/tree/home/mara
unset XDG_DATA_HOME
"$vorlix" /scan "$data/tree" >/dev/null 2>&1
"$vorlix" /add - <"$data/ranks" >/dev/null 2>&1
cd "$data/tree/home/mara/work"
echo "== vorlix NAME, 10,000 candidates: start to the first frame, medians of $runs =="
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "-- every CPU ($(nproc)), target 6 ms --"
"$pty" "$vorlix" "$data/index" invoices "$runs" tool | sed -n '1,4p'
echo "-- two CPUs (taskset -c 0,1), target 12 ms --"
taskset -c 0,1 "$pty" "$vorlix" "$data/index" invoices "$runs" tool | sed -n '3p'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
