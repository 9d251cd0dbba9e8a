#!/usr/bin/env bash
# The walk behind /scan against fd and a minimal parallel walker (the floor:
# bench/min_walk.cc) on generated trees of four shapes (bench/make_tree.py
# describes them): wide, deep, a developer's home, a million folders of
# that home's shape and 3 million.
# Interleaved runs, medians and peak resident memory, on every core and on
# two (taskset -c 0,1). Every row counts hidden folders, as fd -HI does.
# The scan with git's ignore rules (the default) is set against the scan
# with --no-ignore and against fd -H; on the home shape once more with
# every .gitignore rewritten to leave nothing out, which costs the rules'
# matching alone on every folder.
#   bench/walk.sh
#     RUNS (11), RUNS_1M (5), RUNS_3M (5)  runs per row
#                             (the 1M tree: seconds to build, 4 GB of disk)
#     WALK_3M=1               adds the 3M tree: about a minute to build, 12 GB
#                             of disk on ext4, and removing it took over 20
#                             minutes on a busy machine
#     BASE=COMMIT             adds the walk and the scan of that commit
#     SHAPES="wide deep"      only these of wide deep home 1m 3m
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/deps fd-find python3
runs=${RUNS:-11}
runs_1m=${RUNS_1M:-5}
runs_3m=${RUNS_3M:-5}
shapes=${SHAPES:-wide deep home 1m}
[ "${WALK_3M:-0}" = 1 ] && shapes="$shapes 3m"
cores=$(nproc)
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVORLIX_BENCH=ON -DVORLIX_TESTS=OFF >/dev/null
cmake --build build-bench -j "$cores" --target walk_bench min_walk whole_process vorlix vorlixcmp >/dev/null
bench=build-bench/bench
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export HOME="$data/home-dir" XDG_CONFIG_HOME="$data/config" XDG_DATA_HOME="$data/share" LC_ALL=C
mkdir -p "$HOME"

base_rows=()
if [ -n "${BASE:-}" ]; then
  mkdir "$data/base"
  git archive "$BASE" | tar -x -C "$data/base"
  cmake -S "$data/base" -B "$data/base/build" -DCMAKE_BUILD_TYPE=Release -DVORLIX_BENCH=ON -DVORLIX_TESTS=OFF >/dev/null
  cmake --build "$data/base/build" -j "$cores" --target walk_bench vorlix >/dev/null
  base_rows=(
    "walk@$BASE" - "$data/base/build/bench/walk_bench" --hidden "$data/lines" TREE \;
    "scan@$BASE" - sh -c 'rm -f "$1"; VORLIX_INDEX="$1" "$2" /scan --hidden --no-ignore "$3" 2>/dev/null' sh
    "$data/scan-index" "$data/base/build/vorlix" TREE \;
  )
fi

# Runs every row side by side and prints the ratios to the floor.
#   compare LABEL RUNS TREE [taskset ARGS...]
compare() {
  local label=$1 n=$2 tree=$3
  shift 3
  local dirs
  dirs=$("$bench/min_walk" "$tree")
  echo "== $label: $dirs directories, $n interleaved runs =="
  local rows=(
    min_walk - "$bench/min_walk" "$tree" \;
    fdfind - fdfind -HI -t d . "$tree" \;
    walk - "$bench/walk_bench" --hidden "$data/lines" "$tree" \;
    scan - sh -c 'rm -f "$1"; VORLIX_INDEX="$1" "$2" /scan --hidden --no-ignore "$3" 2>/dev/null' sh
    "$data/scan-index" "$root/build-bench/vorlix" "$tree" \;
    scan-rules - sh -c 'rm -f "$1"; VORLIX_INDEX="$1" "$2" /scan --hidden "$3" 2>/dev/null' sh "$data/scan-index"
    "$root/build-bench/vorlix" "$tree" \;
    fdfind-rules - fdfind -H -t d . "$tree" \;
    wrapper - sh -c 'rm -f "$1"' sh "$data/no-index" \;
    "${base_rows[@]//TREE/$tree}"
  )
  unset 'rows[${#rows[@]}-1]'
  local out
  out=$("$@" "$bench/whole_process" "$n" "${rows[@]}")
  echo "$out"
  # The shell that empties the index before each scan is no part of it.
  echo "$out" | awk '
    $3 == "ms" { ms[$1] = $2; kb[$1] = $(NF - 1) }
    END {
      printf "walk: %.2fx the floor (target <= 1.5), %.2fx fdfind\n", ms["walk"] / ms["min_walk"], ms["walk"] / ms["fdfind"]
      s = ms["scan"] - ms["wrapper"]
      printf "scan (walk, sort, write, fsync) beyond its wrapper: %.1f ms, %.2fx the floor, %.2fx fdfind\n", s, s / ms["min_walk"], s / ms["fdfind"]
      printf "scan --hidden --no-ignore against fdfind -HI -t d: %.1f ms against %.1f ms,", ms["scan"], ms["fdfind"]
      printf " peak %.1f MB against %.1f MB (target: no more)\n", kb["scan"] / 1024, kb["fdfind"] / 1024
      r = ms["scan-rules"] - ms["wrapper"]
      printf "scan with git'"'"'s rules: %.1f ms, %.2fx the scan with --no-ignore (target <= 1.2), %.2fx fdfind -H\n", r, r / s, r / ms["fdfind-rules"]
      for (k in ms) if (k ~ /@/) printf "%s: %.2fx the floor, peak %.1f MB\n", k, (k ~ /^scan/ ? ms[k] - ms["wrapper"] : ms[k]) / ms["min_walk"], kb[k] / 1024
    }'
  echo
}

for shape in $shapes; do
  case $shape in
  3m) python3 bench/make_tree.py home "$data/3m" 76; n=$runs_3m ;;
  1m) python3 bench/make_tree.py home "$data/1m" 25; n=$runs_1m ;;
  home) python3 bench/make_tree.py home "$data/home" 5; n=$runs ;;
  *) python3 bench/make_tree.py "$shape" "$data/$shape"; n=$runs ;;
  esac
  # Every run reads a warm cache alike.
  "$bench/min_walk" "$data/$shape" >/dev/null
  compare "$shape, all $cores cores" "$n" "$data/$shape"
  compare "$shape, 2 cores (taskset -c 0,1)" "$n" "$data/$shape" taskset -c 0,1
  if [ "$shape" = home ]; then
    # The same patterns, each made to match nothing: "no-such-node_modules/".
    find "$data/$shape" -name .gitignore -exec sed -i -E 's/^(!?)([^#!])/\1no-such-\2/' {} +
    compare "$shape, rules that leave nothing out, all $cores cores" "$n" "$data/$shape"
    compare "$shape, rules that leave nothing out, 2 cores" "$n" "$data/$shape" taskset -c 0,1
  fi
  rm -rf "${data:?}/$shape"
done
