#!/usr/bin/env bash
# What a rewrite and /list cost on large indexes: pruning one gone line
# from 5,000,000 lines and adding one with md, against one read and one
# write (synced) of the same file; a rescan of a subtree of 1,671
# directories into a 1,000,000-line index, against writing and syncing the
# bytes it writes; `/list st`, a name found in about a sixth of all lines,
# at 1,000,000 lines; a lookup that finds nothing by reading the whole index
# (no names file beside it), at 1,000,000 and 5,000,000 lines; md on the
# hash shape (bench/hash_paths.py, about a name a line) at 1,000,000 and
# 3,000,000 lines, against one write and fsync of the file. Interleaved
# runs, medians and peak memory (a mapped index counts in it, though its
# pages are the page cache's).
#   bench/large_index.sh           RUNS=5 bench/large_index.sh (default 11)
# BASE=path/to/another/vorlix runs its rows too, in the same rounds, for a
# before-and-after comparison.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${RUNS:-11}
tools/deps python3
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVORLIX_BENCH=ON -DVORLIX_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" --target vorlix whole_process peak_anon >/dev/null
measure=$root/build-bench/bench/whole_process
data=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/vorlix-large.XXXXXX")
trap 'rm -rf "$data"' EXIT
programs=("new=$root/build-bench/vorlix")
if [[ -n ${BASE-} ]]; then programs+=("base=$BASE"); fi

# Directories of a home tree at depth 3 to 8, about 72 bytes a line; a
# sixth of the last components hold "st". The index is written in large
# pieces, as vorlix writes it: the page cache keeps such a file in large
# pages, which a lookup's map reads faster. The subtree's 1,671
# directories (sub/pNN/mNN/...) are made for real and are in the index;
# so are the directories whose last component holds "st" in the first
# 1,000,000 lines, for /list to find.
python3 - "$data" <<'PY'
import os, random, sys
out = sys.argv[1]
base = out + "/tree/home/mara"
rng = random.Random(42)
tops = ["projects", "Documents", "Music", "Pictures", "src", ".config", "work", "Downloads"]
mids = ["client-portal", "kernel", "notes", "2019", "2020", "2021", "thesis", "website",
        "backup", "photos", "tools", "vendor", "node_modules", "assets", "build", "lib"]
leaves = ["src", "include", "docs", "images", "css", "js", "old", "tmp", "data", "bin",
          "share", "lists", "locale", "icons", "migrations", "test", "dist", "scripts"]
sub = []
for a in range(20):
    for b in range(20):
        sub.append(base + "/sub/p%02d/m%02d" % (a, b))
        for c in range(3):
            sub.append(base + "/sub/p%02d/m%02d/leaf%d" % (a, b, c))
    sub.append(base + "/sub/p%02d" % a)
sub += [base + "/sub"] + [base + "/sub/x%03d" % i for i in range(1671 - len(sub) - 1)]
seen = set(sub)
lines = list(sub)
while len(lines) < 5000000:
    parts = [rng.choice(tops)]
    parts += [rng.choice(mids) + str(rng.randint(1, 999)) for _ in range(rng.randint(1, 5))]
    parts.append(rng.choice(leaves) + (str(rng.randint(1, 99)) if rng.random() < 0.5 else ""))
    p = base + "/" + "/".join(parts)
    if p not in seen:
        seen.add(p)
        lines.append(p)
for p in sub:
    os.makedirs(p, exist_ok=True)
first = lines[:1000000]
for p in first:
    if "st" in p.rsplit("/", 1)[1]:
        os.makedirs(p, exist_ok=True)
for n, name in [(1000000, "1m"), (5000000, "5m")]:
    with open("%s/%s.index" % (out, name), "w") as f:
        f.write("".join(sorted(p.replace("/", "\\") + "\n" for p in lines[:n])))
PY
tree=$data/tree/home/mara
for p in "${programs[@]}"; do
  cp "$data/5m.index" "$data/${p%%=*}.5m"
  cp "$data/1m.index" "$data/${p%%=*}.1m"
done

# Each round: md adds a line, rmdir takes its directory away behind the
# index's back, a lookup of its name prunes it again.
echo "== One line added (md) and one pruned (a lookup of a gone name) in 5,000,000 lines, $runs interleaved runs =="
echo "target: each within about one read and one write of the file"
args=("$runs" "read + write + fsync (the floor)" - dd "if=$data/5m.index" "of=$data/copy" bs=1M conv=fsync status=none \;)
for p in "${programs[@]}"; do
  n=${p%%=*} bin=${p#*=}
  args+=("$n: md" - env "VORLIX_INDEX=$data/$n.5m" "$bin" md "$tree/gone-$n" \;
    "$n: rmdir" - rmdir "$tree/gone-$n" \;
    "$n: lookup that prunes" - env "VORLIX_INDEX=$data/$n.5m" "$bin" -- "gone-$n" \;)
done
"$measure" "${args[@]::${#args[@]}-1}"
# The peak RSS counts the mapped index; the anonymous memory apart, one run each.
for p in "${programs[@]}"; do
  n=${p%%=*} bin=${p#*=}
  md=$(VORLIX_INDEX=$data/$n.5m "$root/build-bench/bench/peak_anon" "$bin" md "$tree/gone-$n")
  rmdir "$tree/gone-$n"
  prune=$(VORLIX_INDEX=$data/$n.5m "$root/build-bench/bench/peak_anon" "$bin" -- "gone-$n")
  echo "$n: anonymous peak of md ${md% *} KB, of the lookup that prunes ${prune% *} KB"
done

echo
echo "== A rescan of 1,671 directories into a 1,000,000-line index, $runs interleaved runs =="
echo "target: within 1.3x of writing and syncing the bytes it writes"
args=("$runs" "write + fsync (the floor)" - dd "if=$data/1m.index" "of=$data/copy" bs=1M conv=fsync status=none \;)
for p in "${programs[@]}"; do
  n=${p%%=*} bin=${p#*=}
  args+=("$n: /scan of the subtree" - env "VORLIX_INDEX=$data/$n.1m" "XDG_CONFIG_HOME=$data/none" "$bin" /scan "$tree/sub" \;)
done
"$measure" "${args[@]::${#args[@]}-1}"

echo
echo "== /list st at 1,000,000 lines ($(grep -c 'st[^\\]*$' "$data/1m.index") found), $runs interleaved runs =="
echo "target: within 150 ms"
args=("$runs" "cat (the floor)" - cat "$data/1m.index" \;)
for p in "${programs[@]}"; do
  n=${p%%=*} bin=${p#*=}
  args+=("$n: /list st" - env "VORLIX_INDEX=$data/$n.1m" "$bin" /list st \;)
done
"$measure" "${args[@]::${#args[@]}-1}"

echo
echo "== The linear path: /list of a name found nowhere, at 1,000,000 and 5,000,000 lines, every CPU and two, $runs interleaved runs =="
# Copies that no rewrite has touched, so that no names file answers.
args=("$runs" "cat 1m (the floor)" - cat "$data/1m.index" \;)
for p in "${programs[@]}"; do
  n=${p%%=*} bin=${p#*=}
  for size in 1m 5m; do
    cp "$data/$size.index" "$data/$n.$size-linear"
    # Its lock held by this script, so that no lookup has its names file made.
    exec {lock_fd}>"$data/$n.$size-linear.lock"
    flock -n "$lock_fd"
    args+=("$n: $size" - env "VORLIX_INDEX=$data/$n.$size-linear" "$bin" /list zzzz \;
      "$n: $size on 2 CPUs" - taskset -c "0,1" env "VORLIX_INDEX=$data/$n.$size-linear" "$bin" /list zzzz \;)
  done
done
"$measure" "${args[@]::${#args[@]}-1}"

echo
echo "== md on the hash shape (about a name a line) at 1,000,000 and 3,000,000 lines, $runs interleaved runs =="
echo "target: the names file adds at most 0.3x the index's own write and fsync"
# The names file of such an index is made in the background after the
# rewrite, which holds the lock meanwhile: each md is followed by a wait
# for it (a row of its own), so that the next md does not wait.
python3 - "$data" bench <<'PY'
import sys
out = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from hash_paths import hash_paths
lines = hash_paths(out + "/tree/home/mara", 3000000)
for n, name in [(1000000, "hash1m"), (3000000, "hash3m")]:
    with open("%s/%s.index" % (out, name), "w") as f:
        f.write("".join(sorted(p.replace("/", "\\") + "\n" for p in lines[:n])))
PY
wait_names='i=$1; for _ in $(seq 600); do [ -s "$i.names" ] && [ ! -e "$i.lock" ] && exit 0; sleep 0.05; done; exit 1'
args=("$runs" "write + fsync 1M (the floor)" - dd "if=$data/hash1m.index" "of=$data/copy" bs=1M conv=fsync status=none \;
  "write + fsync 3M" - dd "if=$data/hash3m.index" "of=$data/copy" bs=1M conv=fsync status=none \;)
for p in "${programs[@]}"; do
  n=${p%%=*} bin=${p#*=}
  for size in 1m 3m; do
    cp "$data/hash$size.index" "$data/$n.hash$size"
    args+=("$n: md at $size" - env "VORLIX_INDEX=$data/$n.hash$size" "$bin" md "$tree/h-$n-$size" \;
      "$n: the names file made after it ($size)" - sh -c "$wait_names" - "$data/$n.hash$size" \;
      "$n: rd at $size" - env "VORLIX_INDEX=$data/$n.hash$size" "$bin" rd "$tree/h-$n-$size" \;
      "$n: the names file made after rd ($size)" - sh -c "$wait_names" - "$data/$n.hash$size" \;)
  done
done
"$measure" "${args[@]::${#args[@]}-1}"
