#!/usr/bin/env bash
# A whole lookup through bash and the glue on indexes of 10,000 to
# 3,000,000 lines: through the names file beside the index, by reading the
# whole index (the same index without its names file),
# cd "$(plocate -l1 -i -b NAME)" and cd "$(zoxide query NAME)" over the
# same directories; on every CPU and on two (taskset -c 0,1). The names:
# one found in one line, one found in none, and from 100,000 lines on "at",
# found in the last component of a sixth of the lines (more than 10,000:
# vorlix counts them and says so; plocate -l1 stops at its first). zoxide
# takes seconds a run at millions of lines, so it has a table of its own
# with ZOXIDE_RUNS runs (default: RUNS up to 100,000 lines, 5 above).
# Interleaved runs, medians.
#   bench/lookup_sidecar.sh          RUNS=51 SIZES="1000000" bench/lookup_sidecar.sh
# SHAPE=hash takes the index of bench/hash_paths.py instead, about one
# distinct last name a line (its names file is made in the background
# after a rewrite; the runs wait for it). ZOXIDE=0 leaves zoxide out.
# The tree: /home/mara/{one of 8 tops}/{1 to 5 middles of 20, half of them
# numbered 1-999}/{one of 18 leaves, a third numbered 1-99}: depth 4 to 8
# below /, distinct paths of about 72 bytes; one is .../invoices. Each size
# is the first N of one sequence. Only the target directory is made: the
# zoxide database is written as zoxide 0.4 stores it, since its import
# drops paths that do not exist.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${RUNS:-101}
sizes=${SIZES:-"10000 100000 1000000 3000000"}
tools/deps plocate zoxide python3
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVORLIX_BENCH=ON -DVORLIX_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
vorlix=$root/build-bench/vorlix
measure=$root/build-bench/bench/whole_process
plocate_build=$(command -v plocate-build || echo /usr/sbin/plocate-build)

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
hit=invoices miss=zzqxv two=at
target=$data/tree/home/mara/Documents/tax/2019/invoices
mkdir -p "$target"

largest=0
for n in $sizes; do ((n > largest)) && largest=$n; done
shape=${SHAPE:-home}
python3 - "$data" "$largest" bench "$shape" <<'PY'
import sys
out, largest, shape = sys.argv[1], int(sys.argv[2]), sys.argv[4]
sys.path.insert(0, sys.argv[3])
from home_paths import home_paths
from hash_paths import hash_paths
make = hash_paths if shape == "hash" else home_paths
lines = make(out + "/tree/home/mara", largest)
with open(out + "/all", "w") as f:
    f.write("".join(p + "\n" for p in lines))
PY

glue=$data/glue.bash
"$vorlix" init bash >"$glue"
sh=(bash --norc --noprofile -c)
show() { sed "s|$data|(scratch)|g"; }
median_of() { awk -v l="$2" 'substr($0, 1, length(l) + 1) == l " " { print $(NF-4) }' "$1"; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
verdict() { awk -v a="$1" -v b="$3" -v op="$2" 'BEGIN {
  ok = op == "<" ? a < b : a <= b; print ok ? "met" : "MISSED" }'; }
lands() {
  local where
  where=$(bash --norc --noprofile -c "$1 && builtin pwd")
  [[ $where == "$target" ]] || { echo "wrong directory: $1 ended in $where" | show >&2; exit 1; }
}

for n in $sizes; do
  head -n "$n" "$data/all" | LC_ALL=C sort >"$data/$n.list"
  mkdir -p "$data/names-$n" "$data/whole-$n"
  tr / '\\' <"$data/$n.list" >"$data/whole-$n/index"
  cp "$data/whole-$n/index" "$data/names-$n/index"
  # Any rewrite writes the names file: md and rd of a directory leave the lines as they were.
  VORLIX_INDEX=$data/names-$n/index "$vorlix" md "$data/passing" >/dev/null
  VORLIX_INDEX=$data/names-$n/index "$vorlix" rd "$data/passing" >/dev/null
  # Made in the background where the names are about one a line: waited for.
  for _ in $(seq 600); do
    [[ -s $data/names-$n/index.names && ! -e $data/names-$n/index.lock ]] && break
    sleep 0.1
  done
  # The same lines in the rewrite's order for the whole read.
  cp "$data/names-$n/index" "$data/whole-$n/index"
  "$plocate_build" -p "$data/$n.list" "$data/$n.plocate"
  # The whole index's lock held by this script, so that no lookup of it
  # has its names file made.
  exec {lock_fd}>"$data/whole-$n/index.lock"
  flock -n "$lock_fd"
  # zoxide 0.4's database: u32 version 3, u64 count, then each entry's
  # u64 length, path, f64 rank and u64 time of last access (bincode).
  mkdir -p "$data/zo-$n"
  python3 - "$data/$n.list" "$data/zo-$n/db.zo" <<'PY'
import struct, sys
paths = open(sys.argv[1], "rb").read().split(b"\n")[:-1]
with open(sys.argv[2], "wb") as f:
    f.write(struct.pack("<IQ", 3, len(paths)))
    for p in paths:
        f.write(struct.pack("<Q", len(p)) + p + struct.pack("<dQ", 1.0, 1766000000))
PY
  for cpus in all 0,1; do
    run=("$measure")
    [[ $cpus == all ]] || run=(taskset -c "$cpus" "$measure")
    label="$n lines, $([[ $cpus == all ]] && echo "$(nproc) CPUs" || echo "taskset -c $cpus")"
    echo "== $label: $(($(stat -c %s "$data/whole-$n/index") / 1024)) KB index, names file $(($(stat -c %s "$data/names-$n/index.names") / 1024)) KB; $runs interleaved runs =="
    floor=". '$glue'; builtin cd /tmp"
    start="export VORLIX_INDEX='$data/names-$n/index'; . '$glue'; '$vorlix' --version >/dev/null"
    cmds=(\; "vorlix --version (the program's start)" - "${sh[@]}" "$start")
    names=("$hit" "$miss")
    ((n < 100000)) || names+=("$two")
    for name in "${names[@]}"; do
      names_cmd="export VORLIX_INDEX='$data/names-$n/index'; . '$glue'; vorlix $name"
      whole_cmd="export VORLIX_INDEX='$data/whole-$n/index'; . '$glue'; vorlix $name"
      plocate_cmd=". '$glue'; cd \"\$(plocate -d '$data/$n.plocate' -l1 -i -b $name)\""
      if [[ $name == "$hit" ]]; then for c in "$names_cmd" "$whole_cmd" "$plocate_cmd"; do lands "$c"; done; fi
      cmds+=(\; "vorlix $name, names file" - "${sh[@]}" "$names_cmd"
             \; "vorlix $name, whole index" - "${sh[@]}" "$whole_cmd"
             \; "plocate -l1 -i -b $name" - "${sh[@]}" "$plocate_cmd")
    done
    table=$data/table
    "${run[@]}" "$runs" "builtin cd /tmp (the floor)" - "${sh[@]}" "$floor" "${cmds[@]}" >"$table"
    show <"$table"
    f=$(median_of "$table" "vorlix --version (the program's start)")
    for name in "${names[@]}"; do
      v=$(median_of "$table" "vorlix $name, names file")
      p=$(median_of "$table" "plocate -l1 -i -b $name")
      echo "vorlix $name through the names file $v ms, plocate $p ms: target faster: $(verdict "$v" "<" "$p")"
      echo "vorlix $name through the names file above the program's start: $(minus "$v" "$f") ms: target within 3 ms: $(verdict "$(minus "$v" "$f")" "<=" 3)"
    done
    if [[ ${ZOXIDE:-1} == 0 ]]; then echo; continue; fi
    zruns=${ZOXIDE_RUNS:-$( ((n <= 100000)) && echo "$runs" || echo 5)}
    echo "-- against zoxide 0.4, $zruns interleaved runs --"
    zcmds=()
    for name in $hit $miss; do
      names_cmd="export VORLIX_INDEX='$data/names-$n/index'; . '$glue'; vorlix $name"
      zoxide_cmd="export _ZO_DATA_DIR='$data/zo-$n'; . '$glue'; cd \"\$(zoxide query $name)\""
      if [[ $name == "$hit" ]]; then lands "$zoxide_cmd"; fi
      zcmds+=(\; "vorlix $name, names file" - "${sh[@]}" "$names_cmd"
              \; "zoxide query $name" - "${sh[@]}" "$zoxide_cmd")
    done
    "${run[@]}" "$zruns" "builtin cd /tmp (the floor)" - "${sh[@]}" "$floor" "${zcmds[@]}" >"$table"
    show <"$table"
    for name in $hit $miss; do
      v=$(median_of "$table" "vorlix $name, names file")
      z=$(median_of "$table" "zoxide query $name")
      echo "vorlix $name $v ms, zoxide $z ms: target faster: $(verdict "$v" "<" "$z")"
    done
    echo
  done
done
