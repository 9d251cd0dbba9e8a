#!/usr/bin/env bash
# What the visit hook costs each cd that changes directory, in bash, zsh and
# fish: one shell making CDS (default 20) changing cds with the glue's hook
# against the same shell, glue loaded, without the hook; RUNS (default 80)
# interleaved runs of each. The difference of the medians over CDS is the
# cost of one cd. Target: within 1.0 ms in each shell. The index is a
# user's: 100,000 lines, 200 directories in its use store.
#   bench/hook.sh            RUNS=80 CDS=20 bench/hook.sh
# BENCH_CPUS pins every run to those CPUs (a taskset list, e.g. 2,3).
set -euo pipefail
. "$(dirname "$0")/common.sh"
runs=${RUNS:-80}
cds=${CDS:-20}
tools/deps zsh fish
# A user's index (100,000 lines of bench/home_paths.py), with 200 of them
# in the use store, and the two folders the cds go between among 40 more.
tools/deps python3
python3 - "$data/index" "$data/home/mara" bench <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
from home_paths import home_paths
with open(sys.argv[1], "w") as f:
    f.write("".join(sorted(p.replace("/", "\\") + "\n" for p in home_paths(sys.argv[2], 100000))))
PY
for i in $(seq -w 40); do mkdir -p "$data/proj$i"; done
mkdir -p "$data/a" "$data/b"
tr "\\\\" / <"$data/index" | awk 'NR % 500 == 0 { print NR / 500, $0 }' | tee "$data/uses" |
  cut -d' ' -f2- | tr '\n' '\0' | xargs -0 mkdir -p
VORLIX_INDEX=$data/index "$vorlix" /add "$data/a" "$data/b" >/dev/null 2>&1
VORLIX_INDEX=$data/index "$vorlix" /add - <"$data/uses" >/dev/null 2>&1
for shell in bash zsh fish; do
  mkdir -p "$data/$shell"
  "$vorlix" init "$shell" >"$data/glue.$shell"
done

per_cd() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN { printf "%.3f", (a - b) / n }'; }

# Each shell's loop: CDS changes of directory, between a and b. bash runs
# its hook from the prompt, which a script has not, so the loop calls it
# where the prompt would; zsh (chpwd) and fish (PWD's event) run it on cd.
a=$data/a b=$data/b
bash_with=". '$data/glue.bash'; for ((i = 0; i < $cds / 2; i++)); do builtin cd '$a'; __vorlix_hook; builtin cd '$b'; __vorlix_hook; done"
bash_without=". '$data/glue.bash'; for ((i = 0; i < $cds / 2; i++)); do builtin cd '$a'; builtin cd '$b'; done"
zsh_with=". '$data/glue.zsh'; for ((i = 0; i < $cds / 2; i++)); do builtin cd '$a'; builtin cd '$b'; done"
zsh_without=". '$data/glue.zsh'; chpwd_functions=(); for ((i = 0; i < $cds / 2; i++)); do builtin cd '$a'; builtin cd '$b'; done"
fish_with="source '$data/glue.fish'; for i in (seq $((cds / 2))); builtin cd '$a'; builtin cd '$b'; end"
fish_without="source '$data/glue.fish'; functions -e __vorlix_hook; for i in (seq $((cds / 2))); builtin cd '$a'; builtin cd '$b'; end"

echo "== The visit hook, $cds changing cds a run, $runs interleaved runs; load $(load) on $(nproc) CPUs =="
table=$data/table
env -u VORLIX_NO_VISITS XDG_DATA_HOME="$data/data" VORLIX_INDEX="$data/index" "${measure[@]}" "$runs" \
  "true (the floor)" - true \; \
  "bash without the hook" - bash --norc --noprofile -c "$bash_without" \; \
  "bash with the hook" - bash --norc --noprofile -c "$bash_with" \; \
  "zsh without the hook" - zsh -f -c "$zsh_without" \; \
  "zsh with the hook" - zsh -f -c "$zsh_with" \; \
  "fish without the hook" - fish --no-config -c "$fish_without" \; \
  "fish with the hook" - fish --no-config -c "$fish_with" >"$table"
cat "$table"
# Each run with the hook records every cd, or the figure means nothing.
recorded=$(wc -l <"$data/index.visits")
echo "$recorded visits recorded (want $((3 * runs * cds)))"
[[ $recorded == $((3 * runs * cds)) ]] || { echo "the hook did not record every cd" >&2; exit 1; }
for shell in bash zsh fish; do
  c=$(per_cd "$(median_of "$table" "$shell with the hook")" "$(median_of "$table" "$shell without the hook")" "$cds")
  echo "$shell: the hook adds $c ms to a changing cd: target within 1.0 ms: $(verdict "$c" "<=" 1.0)"
done
