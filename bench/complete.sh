#!/usr/bin/env bash
# What Tab costs at 1,000,000 lines in bash, zsh and fish: the glue's
# completion of "vorlix WORD" against the same shell starting and reading
# the glue alone (the floor). Target: within 10 ms above the floor.
#   bash: the completion function as readline runs it;
#   fish: complete -C, fish's own completion of the line;
#   zsh:  the glue's call and the array it makes (compadd works only inside
#         a completion widget, which a script cannot start).
# SHAPE picks the index (default home):
#   home  bench/make_complete_index.py, home trees; WORD con
#   hash  bench/hash_paths.py, about a distinct name a line; WORD lex
#   real  this machine's `vorlix /scan / --hidden`, its lines repeated
#         under \copyN\ tops up to 1M lines; WORD con
# Each index has the names file the program writes (made by an md and an
# rd of a directory, waited for where it is made in the background).
# BEFORE=path/to/another/vorlix adds that build's glue and program as a
# row of the same run, interleaved. SHELLS="bash fish" picks the shells.
#   bench/complete.sh          SHAPE=hash RUNS=51 bench/complete.sh   (default 101 runs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${RUNS:-101}
shape=${SHAPE:-home}
shells=${SHELLS:-"bash zsh fish"}
tools/deps python3 zsh fish
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVORLIX_BENCH=ON -DVORLIX_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
vorlix=$root/build-bench/vorlix
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/index-dir"
index=$data/index-dir/index
case $shape in
  home) word=${WORD:-con}; python3 bench/make_complete_index.py "$index" ;;
  hash)
    word=${WORD:-lex}
    python3 - "$index" bench <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from hash_paths import hash_paths
lines = sorted(p.replace("/", "\\") for p in hash_paths("/home/mara", 1000000))
open(sys.argv[1], "w").write("".join(l + "\n" for l in lines))
PY
    ;;
  real)
    word=${WORD:-con}
    HOME=$data XDG_DATA_HOME=$data/scan "$vorlix" /scan --quiet --hidden /
    python3 - "$data/scan/vorlix/index" "$index" <<'PY'
import sys
src = [l for l in open(sys.argv[1], "rb").read().split(b"\n") if l]
out, copy = [], 0
while len(out) < 1000000:
    out += [b"\\copy%d" % copy + (l if l != b"\\" else b"") for l in src]
    copy += 1
open(sys.argv[2], "wb").write(b"".join(l + b"\n" for l in sorted(set(out[:1000000]))))
PY
    ;;
  *) echo "SHAPE is home, hash or real" >&2; exit 2 ;;
esac
export VORLIX_INDEX=$index
"$vorlix" md "$data/passing" >/dev/null
"$vorlix" rd "$data/passing" >/dev/null
for _ in $(seq 600); do
  [[ -s $index.names && ! -e $index.lock ]] && break
  sleep 0.1
done
names=$("$vorlix" --complete "$word" | wc -l)
echo "$shape: $(wc -l <"$index") lines, names file $(($(stat -c %s "$index.names") / 1024)) KB;" \
  "'$word' is in $(grep -ic "${word}[^\\]*\$" "$index") last components; $names names offered"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) CPUs"

# The commands of one shell: its floor, then Tab with each build.
# rows_for SHELL GLUE_OF_BUILD... (each glue a file)
rows=()
add_rows() {
  local sh=$1 label=$2 glue=$3
  case $sh in
    bash)
      local setup="COMP_WORDS=(vorlix $word); COMP_CWORD=1; COMP_LINE='vorlix $word'; COMP_POINT=$((7 + ${#word}))"
      # compopt says it runs outside completion; the count proves the names came.
      [[ $label == floor ]] && rows+=(\; "bash: floor" - bash --norc --noprofile -c ". '$glue'; $setup; builtin :") ||
        rows+=(\; "bash: $label" - bash --norc --noprofile -c \
          ". '$glue'; $setup; __vorlix_complete vorlix $word vorlix 2>/dev/null; [[ \${#COMPREPLY[@]} == $names ]]")
      ;;
    zsh)
      [[ $label == floor ]] && rows+=(\; "zsh: floor" - zsh -f -c ". '$glue'; builtin :") ||
        rows+=(\; "zsh: $label" - zsh -f -c \
          ". '$glue'; local -a c; c=(\"\${(@f)\$('$4' --complete $word 2>/dev/null)}\"); (( \${#c} == $names ))")
      ;;
    fish)
      [[ $label == floor ]] && rows+=(\; "fish: floor" - fish --no-config -c "source '$glue'; true") ||
        rows+=(\; "fish: $label" - fish --no-config -c \
          "source '$glue'; test (count (complete -C'vorlix $word')) -eq $names")
      ;;
  esac
}
for sh in $shells; do
  "$vorlix" init "$sh" >"$data/glue.$sh"
  add_rows "$sh" floor "$data/glue.$sh"
  add_rows "$sh" "Tab on vorlix $word" "$data/glue.$sh" "$vorlix"
  if [[ -n ${BEFORE-} ]]; then
    "$BEFORE" init "$sh" >"$data/glue-before.$sh"
    add_rows "$sh" "before: Tab on vorlix $word" "$data/glue-before.$sh" "$BEFORE"
  fi
done
table=$data/table
for cpus in all 0,1; do
  run=(build-bench/bench/whole_process)
  [[ $cpus == all ]] || run=(taskset -c "$cpus" build-bench/bench/whole_process)
  echo "== $([[ $cpus == all ]] && echo "$(nproc) CPUs" || echo "taskset -c $cpus"), $runs interleaved runs =="
  "${run[@]}" "$runs" "${rows[@]:1}" >"$table"
  sed "s|$data|(scratch)|g" "$table"
  median() { awk -v l="$1" 'substr($0, 1, length(l) + 1) == l " " { print $(NF-4) }' "$table"; }
  for sh in $shells; do
    above=$(awk -v a="$(median "$sh: Tab on vorlix $word")" -v f="$(median "$sh: floor")" 'BEGIN { printf "%.3f", a - f }')
    echo "$sh: Tab above the floor: $above ms: target within 10 ms:" \
      "$(awk -v a="$above" 'BEGIN { print a <= 10 ? "met" : "MISSED" }')"
  done
done
