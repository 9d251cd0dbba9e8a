#!/usr/bin/env bash
# What a lookup costs as a user feels it: vorlix NAME through its bash glue
# against plocate and zoxide over the same directories, at 10,000 and
# 100,000 lines, for this build and for the Debian package's; the packaged
# lookup and visit against this build's; the linear path (an index without
# its names file) against cat and grep of a 1,000,000-line index; the visit
# program the hook starts; completion on 200,000 lines; lookups on hostile
# indexes (HOSTILE_MB each, default 1024). bench/lookup_sidecar.sh has every size up to
# 3,000,000 lines on every CPU and on two; bench/complete.sh Tab at
# 1,000,000 lines. Every command of one table runs in the same run,
# interleaved; each figure is printed beside its target.
# The tree: /home/mara/{one of 8 tops}/{1 to 5 middles of 20, half of them
# numbered 1-999}/{one of 18 leaves, a third numbered 1-99}: depth 4 to 8
# below /, distinct paths of about 72 bytes; one is .../invoices. A sixth of
# the last components hold "at" (data, templates, migrations).
#   bench/lookup.sh            RUNS=51 bench/lookup.sh     (default 101 runs)
# BENCH_CPUS pins every run to those CPUs (a taskset list, e.g. 2,3).
set -euo pipefail
. "$(dirname "$0")/common.sh"
runs=${RUNS:-101}
tools/deps plocate zoxide python3
# The package's build (shared C library and curses, Debian's flags), as
# dpkg would install it, unpacked into a root of its own.
mkdir "$data/deb"
tools/package --quick "$data/deb" >/dev/null
dpkg-deb -x "$data"/deb/vorlix_*.deb "$data/deb/root"
packaged=$data/deb/root/usr/bin/vorlix
tree=$data/tree
hit=invoices   # one directory has this name, at every size
two="at"       # in the last component of a sixth of the lines

# One sequence of distinct directories; each size is its first N, so the
# smaller lists are part of the larger. Every tool gets the same ones: the
# index (backslashes), a plain list for plocate-build, z's path|rank|time
# for zoxide's import. zoxide resolves each path it imports, so the
# directories of the lists it gets are made for real.
python3 - "$tree" "$data" bench <<'PY'
import os, sys
tree, out = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
from home_paths import home_paths
lines = home_paths(tree + "/home/mara", 1000000)
for n, name, others in [(10000, "10k", True), (100000, "100k", True),
                        (200000, "200k", False), (1000000, "1m", False)]:
    part = sorted(lines[:n])
    with open("%s/%s.index" % (out, name), "w") as f:
        f.write("".join(p.replace("/", "\\") + "\n" for p in part))
    if others:
        with open("%s/%s.list" % (out, name), "w") as f:
            f.write("".join(p + "\n" for p in part))
        with open("%s/%s.z" % (out, name), "w") as f:
            f.write("".join("%s|1|1766000000\n" % p for p in part))
for p in lines[:100000]:
    os.makedirs(p, exist_ok=True)
PY
# plocate-build lives in sbin, which a user's PATH may lack.
plocate_build=$(command -v plocate-build || echo /usr/sbin/plocate-build)
for n in 10k 100k; do
  "$plocate_build" -p "$data/$n.list" "$data/$n.plocate"
  mkdir -p "$data/zo-$n"
  # A high _ZO_MAXAGE keeps zoxide from aging entries away on import.
  _ZO_DATA_DIR=$data/zo-$n _ZO_MAXAGE=1000000000 zoxide import "$data/$n.z" >/dev/null
done
target=$tree/home/mara/Documents/tax/2019/invoices
# Any rewrite writes the names file a user's index has: md and rd of a
# directory leave the lines as they were.
for n in 10k 100k; do
  VORLIX_INDEX=$data/$n.index "$vorlix" md "$data/passing" >/dev/null
  VORLIX_INDEX=$data/$n.index "$vorlix" rd "$data/passing" >/dev/null
done

glue=$data/glue.bash
"$vorlix" init bash >"$glue"
packaged_glue=$data/glue-packaged.bash
"$packaged" init bash >"$packaged_glue"
sh=(bash --norc --noprofile -c)
floor_cmd=". '$glue'; builtin cd /tmp"
vorlix_cmd=". '$glue'; vorlix $hit"
packaged_cmd=". '$packaged_glue'; vorlix $hit"

# Each wrapper must end where it should, or its time means nothing.
lands() {
  local where
  where=$(env "${@:2}" bash --norc --noprofile -c "$1 && builtin pwd")
  if [[ $where != "$target" ]]; then
    echo "wrong directory: $1 ended in $where" | show >&2
    exit 1
  fi
}

for n in 10k 100k; do
  lines=$(wc -l <"$data/$n.index")
  plocate_cmd=". '$glue'; cd \"\$(plocate -d '$data/$n.plocate' -l1 -i -b $hit)\""
  zoxide_cmd=". '$glue'; cd \"\$(zoxide query $hit)\""
  envs=(VORLIX_INDEX="$data/$n.index" _ZO_DATA_DIR="$data/zo-$n")
  for c in "$vorlix_cmd" "$packaged_cmd" "$plocate_cmd" "$zoxide_cmd"; do lands "$c" "${envs[@]}"; done
  echo "== $lines directories: bash -c '<glue>; …' going to the one match, $runs interleaved runs =="
  table=$data/table-$n
  env "${envs[@]}" "${measure[@]}" "$runs" \
    "builtin cd /tmp (the floor)" - "${sh[@]}" "$floor_cmd" \; \
    "vorlix $hit" - "${sh[@]}" "$vorlix_cmd" \; \
    "packaged: vorlix $hit" - "${sh[@]}" "$packaged_cmd" \; \
    "cd \"\$(plocate -l1 -i -b $hit)\"" - "${sh[@]}" "$plocate_cmd" \; \
    "cd \"\$(zoxide query $hit)\"" - "${sh[@]}" "$zoxide_cmd" >"$table"
  cat "$table"
  f=$(median_of "$table" "builtin cd /tmp (the floor)")
  v=$(median_of "$table" "vorlix $hit")
  p=$(median_of "$table" "cd \"\$(plocate -l1 -i -b $hit)\"")
  z=$(median_of "$table" "cd \"\$(zoxide query $hit)\"")
  echo "vorlix $v ms, plocate $p ms: target vorlix faster: $(verdict "$v" "<" "$p")"
  echo "vorlix $v ms, zoxide $z ms: target vorlix faster: $(verdict "$v" "<" "$z")"
  d=$(median_of "$table" "packaged: vorlix $hit")
  echo "packaged vorlix $d ms, plocate $p ms: target packaged faster: $(verdict "$d" "<" "$p")"
  if [[ $n == 10k ]]; then
    echo "vorlix above the floor: $(minus "$v" "$f") ms: target under 2.5 ms: $(verdict "$(minus "$v" "$f")" "<" 2.5)"
  fi
  echo
done

echo "== The Debian package's build against this one, 10,000 lines, $runs interleaved runs =="
# Without bash around them, where the difference of the builds shows most.
# The visits go to a copy of the index, so that no lookup reads them.
mkdir "$data/packaged-visits"
cp "$data/10k.index" "$data/packaged-visits/index"
for index in "$data/10k.index" "$data/packaged-visits/index"; do
  if [[ $index == "$data/10k.index" ]]; then what="vorlix $hit"; else what="vorlix --visit"; fi
  table=$data/table-packaged
  (cd "$target" && VORLIX_INDEX=$index "${measure[@]}" "$runs" \
    "true (the floor)" - true \; \
    "$what" - "$vorlix" "${what#vorlix }" \; \
    "packaged: $what" - "$packaged" "${what#vorlix }") >"$table"
  cat "$table"
  v=$(median_of "$table" "$what")
  d=$(median_of "$table" "packaged: $what")
  echo "packaged $what $d ms, this build $v ms: target within 1.5x: $(verdict "$d" "<=" "$(awk -v v="$v" 'BEGIN { printf "%.3f", v * 1.5 }')")"
done
echo

echo "== 1,000,000 directories, no names file (the linear path): the lookup against cat and grep of the index, $runs interleaved runs =="
big=$data/1m.index
echo "$(wc -l <"$big") lines, $(($(stat -c %s "$big") / 1024)) KB; '$two' is in the last component of $(grep -c "${two}[^\\]*\$" "$big") of them"
VORLIX_INDEX=$big "$vorlix" $two 2>&1 | show | sed 's/^/vorlix '$two' says: /' || true
# Each lookup of TABLE against the target: within cat of the index + 8 ms.
within_cat_plus_8() {
  local c v name
  c=$(median_of "$1" "cat INDEX >/dev/null")
  for name in "$hit" "$two"; do
    v=$(median_of "$1" "vorlix $name")
    echo "vorlix $name $v ms: target within cat + 8 = $(sum "$c" 8) ms: $(verdict "$v" "<=" "$(sum "$c" 8)")"
  done
}
table=$data/table-1m
VORLIX_INDEX=$big "${measure[@]}" "$runs" \
  "cat INDEX >/dev/null" - cat "$big" \; \
  "grep -ic $hit INDEX >FILE" ">$data/grep-count" grep -ic "$hit" "$big" \; \
  "vorlix $hit" - "$vorlix" "$hit" \; \
  "vorlix $two" - "$vorlix" "$two" >"$table"
cat "$table"
echo "(grep wrote its count to a file, so it read the whole index; it counted $(cat "$data/grep-count"))"
within_cat_plus_8 "$table"
echo "-- the same with bash and the glue around each --"
table=$data/table-1m-bash
VORLIX_INDEX=$big "${measure[@]}" "$runs" \
  "cat INDEX >/dev/null" - "${sh[@]}" ". '$glue'; cat '$big' >/dev/null" \; \
  "vorlix $hit" - "${sh[@]}" ". '$glue'; vorlix $hit" \; \
  "vorlix $two" - "${sh[@]}" ". '$glue'; vorlix $two" >"$table"
cat "$table"
within_cat_plus_8 "$table"
echo

echo "== vorlix --visit, the program the hook starts, $runs interleaved runs (bench/hook.sh: the hook per changing cd) =="
# Visits of their own, so that the lookups above read none.
visits_index=$data/visits/index
mkdir -p "$data/visits"
cp "$data/10k.index" "$visits_index"
table=$data/table-visit
(cd "$target" && VORLIX_INDEX=$visits_index "${measure[@]}" "$runs" \
  "true (the floor)" - true \; \
  "vorlix --visit" - "$vorlix" --visit) >"$table"
cat "$table"
echo "$(wc -l <"$visits_index.visits") visits recorded"
v=$(median_of "$table" "vorlix --visit")
echo "vorlix --visit $v ms: target under 2 ms: $(verdict "$v" "<" 2)"
echo

echo "== Completion on $(wc -l <"$data/200k.index") lines, $runs interleaved runs =="
table=$data/table-complete
for word in templ $hit $two; do
  echo "vorlix --complete $word: $(VORLIX_INDEX=$data/200k.index "$vorlix" --complete "$word" | wc -l) words"
done
VORLIX_INDEX=$data/200k.index "${measure[@]}" "$runs" \
  "cat INDEX >/dev/null" - cat "$data/200k.index" \; \
  "vorlix --complete templ" - "$vorlix" --complete templ \; \
  "vorlix --complete $hit" - "$vorlix" --complete "$hit" \; \
  "vorlix --complete $two" - "$vorlix" --complete "$two" >"$table"
cat "$table"
for word in templ $hit $two; do
  echo "vorlix --complete $word $(median_of "$table" "vorlix --complete $word") ms: no target set (cat of the index beside it)"
done
echo

# Indexes no scan writes, of HOSTILE_MB (default 1024) each: one line
# without a line end, random bytes, /dev/zero; and 5,000,000 lines of which
# one names a directory that is gone, so that the lookup prunes it. Each
# lookup against cat of the same file: at most 3x its time, 64 MB of memory.
# The peak RSS of a lookup counts the pages of the mapped index, which are
# the page cache's; the memory the target means is the anonymous memory,
# which peak_anon samples in a run of its own. The prune rewrites the file,
# so it is also set against one read, write and fsync of it (dd).
mb=${HOSTILE_MB:-1024}
hostile_runs=${HOSTILE_RUNS:-5}
echo "== Hostile indexes of $mb MB, $hostile_runs interleaved runs: target <= 3x cat, anonymous memory <= 65536 KB =="
head -c "${mb}M" /dev/zero | tr '\0' 'a' >"$data/no-lf.index"
head -c "${mb}M" /dev/urandom >"$data/random.index"
python3 - "$data/lines.index" "$tree" <<'PY'
import sys
out, tree = sys.argv[1], sys.argv[2]
with open(out, "w") as f:
    for i in range(5000000):
        f.write("\\home\\mara\\work\\p%d\\src\\module%d\n" % (i // 1000, i))
    f.write((tree + "/gone/gone-one").replace("/", "\\") + "\n")
PY
hostile=$data/table-hostile
for f in no-lf random; do
  VORLIX_INDEX=$data/$f.index "${measure[@]}" "$hostile_runs" \
    "cat INDEX >/dev/null" - cat "$data/$f.index" \; \
    "vorlix /list ab ($f)" - "$vorlix" /list ab >>"$hostile" || true
done
VORLIX_INDEX=/dev/zero "${measure[@]}" "$hostile_runs" \
  "cat INDEX >/dev/null" - cat "$data/no-lf.index" \; \
  "vorlix /list ab (/dev/zero)" - "$vorlix" /list ab >>"$hostile" || true
# Each run prunes a fresh copy: a hard link to the file as made, which the
# rename of the rewrite leaves in place. A line is proven gone only where its
# parent is there and holds something.
mkdir -p "$tree/gone/still-here"
cp "$data/lines.index" "$data/lines.base"
# Each in a folder of its own: the rewrite has the names file of its 5M
# names made by a process of its own, which holds that index's lock for
# seconds, and a lookup that finds the lock held prunes nothing.
prune=(bash -c "d=\$(mktemp -d '$data/prune.XXXXXX') && ln '$data/lines.base' \"\$d/index\" &&
    VORLIX_INDEX=\$d/index exec '$vorlix' gone-one 2>/dev/null")
"${measure[@]}" "$hostile_runs" \
  "cat INDEX >/dev/null" - cat "$data/lines.base" \; \
  "vorlix gone-one (prunes one of 5M)" - "${prune[@]}" \; \
  "dd: read + write + fsync of INDEX" - dd "if=$data/lines.base" "of=$data/lines.copy" bs=1M conv=fsync status=none >>"$hostile" || true
show <"$hostile"
if grep -l gone-one "$data"/prune.*/index; then echo "a lookup of gone-one pruned nothing: its row means nothing" >&2; exit 1; fi
# The anonymous peaks, one run each.
anon=$data/anon
for f in no-lf random; do
  echo "vorlix /list ab ($f) $(VORLIX_INDEX=$data/$f.index "$root/build-bench/bench/peak_anon" "$vorlix" /list ab)"
done >"$anon"
echo "vorlix /list ab (/dev/zero) $(VORLIX_INDEX=/dev/zero "$root/build-bench/bench/peak_anon" "$vorlix" /list ab)" >>"$anon"
echo "vorlix gone-one (prunes one of 5M) $("$root/build-bench/bench/peak_anon" "${prune[@]}")" >>"$anon"
awk -v anon="$anon" 'BEGIN { while ((getline l < anon) > 0) { n = split(l, w, " "); k = l
    sub(/ [0-9]+ [0-9]+$/, "", k); a[k] = w[n-1] } }
  $1 == "vorlix" { x = $(NF-2); sub(/x$/, "", x); label = substr($0, 1, 40); sub(/ +$/, "", label)
    printf "%s: %sx cat: %s; anonymous peak %s KB (peak RSS with the map %s KB): %s\n", label, x,
      (x + 0 <= 3 ? "met" : "MISSED"), a[label], $(NF-1), (a[label] + 0 <= 65536 ? "met" : "MISSED") }
  $1 == "dd:" { dd = $(NF-4) } /\(prunes / { pr = $(NF-4) }
  END { if (dd) printf "the prune %s ms against read + write + fsync %s ms: %.2fx (about one of each)\n", pr, dd, pr / dd }' "$hostile"
# The names files those rewrites had made must be done before the scratch
# folder goes.
for _ in $(seq 1200); do
  compgen -G "$data/prune.*/index.lock" >/dev/null || break
  sleep 0.1
done
