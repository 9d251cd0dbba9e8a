#!/usr/bin/env bash
# A whole lookup through bash and the glue, on indexes of three shapes,
# against cd "$(plocate -d DB -l1 -i -b NAME)" over the same directories,
# on every CPU and on two (taskset -c 0,1). Each vorlix row is one index
# as a user can come to have it:
#   names file   as any rewrite leaves it (on the shapes of about a name a
#                line the names file follows in a process of its own: waited for)
#   none         the same lines with no names file and the lock held, so that
#                no lookup has one made: the linear path, the first lookup of
#                an index written by hand or copied
#   by hand      the lines written by another program, after the first lookup
#                (which had the names file made in a process of its own)
#   cp           the index and its files copied with cp, after the first lookup
# The names: one found in one line, one found in none, and "at" where it is
# in the last components of more than 10,000 lines (a sixth of the home
# lines, a thirtieth of the real ones: vorlix counts them and says so;
# plocate -l1 stops at its first). Every index has a use store of 200 directories (/add - with
# ranks), and the lookups run in a directory with 40 folders of its own,
# as a user's lookups do. Interleaved runs, medians; the load average beside
# each table; the last lines sum the rows up as bench/README.md has them.
#   bench/lookup_sidecar.sh        RUNS=21 SHAPES="hash" SIZES="1000000" bench/lookup_sidecar.sh
# The shapes (SHAPES, default "home hash real"): home, bench/home_paths.py,
# about 1,800 distinct last names at any size; hash, bench/hash_paths.py,
# about one a line; real, bench/real_paths.py, as a scan of a machine has
# them. SIZES (default: 100000 1000000 3000000, and 1170990 for real)
# applies to every shape given. cd "$(zoxide query NAME)"
# runs in a table of its own (ZOXIDE_RUNS, default RUNS up to 100,000 lines, 5
# above: zoxide takes seconds a run at millions of lines); ZOXIDE=0 leaves it out.
set -euo pipefail
. "$(dirname "$0")/common.sh"
runs=${RUNS:-101}
shapes=${SHAPES:-home hash real}
tools/deps plocate python3
[[ ${ZOXIDE:-1} == 0 ]] || tools/deps zoxide
plocate_build=$(command -v plocate-build || echo /usr/sbin/plocate-build)
hit=invoices miss=zzqxv two=at
target=$data/tree/home/mara/Documents/tax/2019/invoices
mkdir -p "$target"
# The directory the lookups run in, with folders of its own (none of
# whose names hold a name looked up).
here=$data/here
for i in $(seq -w 40); do mkdir -p "$here/proj$i"; done
cd "$here"

glue=$data/glue.bash
"$vorlix" init bash >"$glue"
sh=(bash --norc --noprofile -c)
lands() {
  local where
  where=$(bash --norc --noprofile -c "$1 && builtin pwd")
  [[ $where == "$target" ]] || { echo "wrong directory: $1 ended in $where" | show >&2; exit 1; }
}
# wait_names INDEX BEFORE: until a names file newer than BEFORE (a stat -c %Y
# figure, or 0) is beside INDEX and no one holds its lock: at most 60 s.
wait_names() {
  local _ m
  for _ in $(seq 600); do
    m=$(stat -c %Y "$1.names" 2>/dev/null || echo 0)
    [[ $m -gt $2 && ! -e $1.lock ]] && return 0
    sleep 0.1
  done
  echo "no names file came beside $1" | show >&2
  exit 1
}
summary=$data/summary

# Each shape's lines for the largest size; each size is their first N.
make_lines() {
  python3 - "$data" "$1" "$root/bench" "$2" <<'PY'
import sys
out, largest, shape = sys.argv[1], int(sys.argv[2]), sys.argv[4]
sys.path.insert(0, sys.argv[3])
from home_paths import home_paths
from hash_paths import hash_paths
from real_paths import real_paths
make = {"home": home_paths, "hash": hash_paths, "real": real_paths}[shape]
lines = make(out + "/tree/home/mara", largest)
with open(out + "/all", "w") as f:
    f.write("".join(p + "\n" for p in lines))
PY
}

# index_kinds N: the four indexes of the first N lines, in $data/{names,
# whole,hand,cp}-N/index, each with the same use store.
index_kinds() {
  local n=$1 d
  head -n "$n" "$data/all" | LC_ALL=C sort >"$data/$n.list"
  for d in names whole hand cp; do mkdir -p "$data/$d-$n"; done
  tr / "\\\\" <"$data/$n.list" >"$data/names-$n/index"
  # 200 directories used, ranked 1 to 200: those named with "at" first.
  awk '/\/[^\/]*at[^\/]*$/ && a < 100 { print ++a + b, $0; next }
       NR % 997 == 0 && b < 100 { print ++b + a, $0 }' "$data/$n.list" >"$data/uses-$n"
  cut -d' ' -f2- "$data/uses-$n" | tr '\n' '\0' | xargs -0 mkdir -p
  VORLIX_INDEX=$data/names-$n/index "$vorlix" /add - <"$data/uses-$n" >/dev/null 2>&1
  # A rewrite writes the names file (an /add that adds no line writes
  # nothing): md and rd of a directory leave the lines as they were.
  VORLIX_INDEX=$data/names-$n/index "$vorlix" md "$data/passing" >/dev/null
  VORLIX_INDEX=$data/names-$n/index "$vorlix" rd "$data/passing" >/dev/null
  wait_names "$data/names-$n/index" 0
  # The rest from it, in the rewrite's order, its uses beside each.
  cp "$data/names-$n/index" "$data/names-$n/index.uses" "$data/whole-$n/"
  tr / "\\\\" <"$data/$n.list" >"$data/hand-$n/index"
  cp "$data/names-$n/index.uses" "$data/hand-$n/"
  cp "$data/names-$n/index" "$data/names-$n/index.uses" "$data/names-$n/index.names" "$data/cp-$n/"
  # The first lookup of each of these two has the names file made.
  for d in hand cp; do
    local before
    before=$(stat -c %Y "$data/$d-$n/index.names" 2>/dev/null || echo 0)
    # The copy's names file must come afresh: its time is put a second back.
    [[ $before == 0 ]] || { touch -d "@$((before - 1))" "$data/$d-$n/index.names"; before=$((before - 1)); }
    VORLIX_INDEX=$data/$d-$n/index "$vorlix" "$miss" >/dev/null 2>&1 || true
    wait_names "$data/$d-$n/index" "$before"
  done
  # The whole index's lock held by this script, so that no lookup of it
  # has its names file made.
  exec {lock_fd}>"$data/whole-$n/index.lock"
  flock -n "$lock_fd"
  "$plocate_build" -p "$data/$n.list" "$data/$n.plocate"
}

# zoxide 0.4's database of the first N lines: u32 version 3, u64 count,
# then each entry's u64 length, path, f64 rank and u64 time of last access.
zoxide_db() {
  mkdir -p "$data/zo-$1"
  python3 - "$data/$1.list" "$data/zo-$1/db.zo" <<'PY'
import struct, sys
paths = open(sys.argv[1], "rb").read().split(b"\n")[:-1]
with open(sys.argv[2], "wb") as f:
    f.write(struct.pack("<IQ", 3, len(paths)))
    for p in paths:
        f.write(struct.pack("<Q", len(p)) + p + struct.pack("<dQ", 1.0, 1766000000))
PY
}

kinds=("names file:names" "none:whole" "by hand:hand" "cp:cp")
for shape in $shapes; do
  sizes=${SIZES:-$([[ $shape == real ]] && echo 1170990 || echo "100000 1000000 3000000")}
  largest=0
  for n in $sizes; do ((n > largest)) && largest=$n; done
  make_lines "$largest" "$shape"
  for n in $sizes; do
    index_kinds "$n"
    for cpus in all 0,1; do
      run=("${measure[@]}")
      [[ $cpus == all ]] || run=(taskset -c "$cpus" "${measure[@]}")
      cores=$([[ $cpus == all ]] && nproc || echo 2)
      kb=$(($(stat -c %s "$data/whole-$n/index") / 1024))
      names_kb=$(($(stat -c %s "$data/names-$n/index.names") / 1024))
      echo "== $shape, $n lines, $cores CPUs: $kb KB index, names file $names_kb KB; $runs interleaved runs; load $(load) =="
      floor=". '$glue'; builtin cd /tmp"
      start="export VORLIX_INDEX='$data/names-$n/index'; . '$glue'; '$vorlix' --version >/dev/null"
      cmds=(\; "vorlix --version (the program's start)" - "${sh[@]}" "$start")
      names=("$hit" "$miss")
      # Only where it finds more than 10,000 (fewer would open the list).
      (($(grep -ic "/[^/]*${two}[^/]*\$" "$data/$n.list") <= 10000)) || names+=("$two")
      for name in "${names[@]}"; do
        for k in "${kinds[@]}"; do
          c="export VORLIX_INDEX='$data/${k#*:}-$n/index'; . '$glue'; vorlix $name"
          [[ $name != "$hit" ]] || lands "$c"
          cmds+=(\; "vorlix $name, ${k%%:*}" - "${sh[@]}" "$c")
        done
        c=". '$glue'; cd \"\$(plocate -d '$data/$n.plocate' -l1 -i -b $name)\""
        [[ $name != "$hit" ]] || lands "$c"
        cmds+=(\; "plocate -l1 -i -b $name" - "${sh[@]}" "$c")
      done
      table=$data/table
      "${run[@]}" "$runs" "builtin cd /tmp (the floor)" - "${sh[@]}" "$floor" "${cmds[@]}" >"$table"
      show <"$table"
      size=$(awk -v n="$n" 'BEGIN { if (n % 1000000 == 0) print n / 1000000 "M"
        else if (n >= 1000000) printf "%.2fM\n", n / 1000000; else print n / 1000 "k" }')
      row="| $shape $size, $cores | $(printf %.2f "$(median_of "$table" "builtin cd /tmp (the floor)")") |"
      for name in "$hit" "$miss" "$two"; do
        cells=()
        for k in "${kinds[@]}"; do
          v=$(median_of "$table" "vorlix $name, ${k%%:*}")
          [[ -n $v ]] || continue
          p=$(median_of "$table" "plocate -l1 -i -b $name")
          cells+=("$v")
          echo "vorlix $name, ${k%%:*}: $v ms, plocate $p ms: target faster: $(verdict "$v" "<" "$p")"
        done
        if ((${#cells[@]})); then row+=" $(printf '%.2f / ' "${cells[@]}")$(printf %.2f "$p") |"; else row+=" |"; fi
      done
      echo "$row $(cut -d' ' -f1 /proc/loadavg) |" >>"$summary"
      if [[ ${ZOXIDE:-1} == 0 ]]; then echo; continue; fi
      [[ -e $data/zo-$n/db.zo ]] || zoxide_db "$n"
      zruns=${ZOXIDE_RUNS:-$( ((n <= 100000)) && echo "$runs" || echo 5)}
      echo "-- against zoxide 0.4, $zruns interleaved runs --"
      zcmds=()
      for name in $hit $miss; do
        names_cmd="export VORLIX_INDEX='$data/names-$n/index'; . '$glue'; vorlix $name"
        zoxide_cmd="export _ZO_DATA_DIR='$data/zo-$n'; . '$glue'; cd \"\$(zoxide query $name)\""
        [[ $name != "$hit" ]] || lands "$zoxide_cmd"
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
    rm -rf "$data"/{names,whole,hand,cp}-"$n" "$data/$n.list" "$data/$n.plocate" "$data/uses-$n"
  done
done
echo "== Summary in ms: each name's names file / none / by hand / cp / plocate =="
echo "| index, CPUs | floor | \`$hit\` | \`$miss\` | \`$two\` | load |"
echo "|---|---|---|---|---|---|"
cat "$summary"
