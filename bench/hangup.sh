#!/usr/bin/env bash
# The terminal closed under the list (the window or pane shut), in bash and
# zsh through their glue: how long after the hang-up the engine is gone,
# vorlix has ended (a zombie or gone), and vorlix has been reaped. The shell
# goes first, so vorlix is an orphan once it ends, and the last figure is
# the time whoever adopts orphans (pid 1, or a subreaper) takes to reap it:
# no part of vorlix's. Medians of RUNS rounds (default 21) per shell.
# Target: vorlix ended within 100 ms of the hang-up.
#   bench/hangup.sh            RUNS=51 bench/hangup.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
runs=${RUNS:-21}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVORLIX_BENCH=ON -DVORLIX_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)" >/dev/null
vorlix=$root/build-bench/vorlix
data=$(mktemp -d)
socket="vorlix-hangup-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
# A server ended by kill-server can leave its socket behind.
trap 'tm kill-server 2>/dev/null || true; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"; rm -rf "$data"' EXIT
mkdir -p "$data/tree/a/doc" "$data/tree/b/doc"
printf '%s\n' "$data/tree/a/doc" "$data/tree/b/doc" | tr / '\\' >"$data/index"
printf '%s\n' "export VORLIX_INDEX='$data/index'" "PS1='\$ '" \
  "eval \"\$('$vorlix' init bash)\"" >"$data/bashrc"
sed 's/init bash/init zsh/' "$data/bashrc" >"$data/.zshrc"
# A session that outlives the measured ones keeps the server up.
tm new-session -d -s keeper "sleep 3600"

now_us() { echo $(($(date +%s%N) / 1000)); }
state_of() { awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null || true; }

# One round: prints the engine's, vorlix's end and vorlix's reaping, in ms.
round() {
  local shell_cmd=$1 pane engine lookup start t_engine="" t_ended="" t_reaped="" s
  tm new-session -d -s m -x 80 -y 25 \
    "env -i HOME=$data PATH=/usr/bin:/bin TERM=xterm-256color LC_ALL=C.UTF-8 VORLIX_NO_VISITS=1 $shell_cmd"
  pane=$(tm display-message -p -t m '#{pane_pid}')
  until tm capture-pane -p -t m | grep -qF '$'; do sleep 0.01; done
  tm send-keys -t m 'vorlix doc' Enter
  until tm capture-pane -p -t m | grep -qF 'Vorlix'; do sleep 0.01; done
  lookup=$(pgrep -P "$pane" -x vorlix)
  engine=$(pgrep -P "$lookup" -x vorlixcmp)
  start=$(now_us)
  tm kill-pane -t m
  while [ -z "$t_reaped" ] && (($(now_us) - start < 5000000)); do
    [ -z "$t_engine" ] && [ ! -e "/proc/$engine" ] && t_engine=$(($(now_us) - start))
    s=$(state_of "$lookup")
    [ -z "$t_ended" ] && { [ -z "$s" ] || [ "$s" = Z ]; } && t_ended=$(($(now_us) - start))
    [ -z "$s" ] && t_reaped=$(($(now_us) - start))
  done
  echo "$((t_engine / 1000)) $((t_ended / 1000)) $((${t_reaped:-5000000} / 1000))"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "== The terminal closed under the list: ms after the hang-up, medians of $runs rounds (load $(cut -d' ' -f1 /proc/loadavg)) =="
echo "target: vorlix ended <= 100 ms"
printf '%-6s %14s %14s %16s\n' shell "engine gone" "vorlix ended" "vorlix reaped"
for sh in bash zsh; do
  command -v "$sh" >/dev/null || continue
  cmd="bash --noprofile --rcfile $data/bashrc -i"
  [ "$sh" = zsh ] && cmd="env ZDOTDIR=$data zsh -d -i"
  : >"$data/rounds"
  for _ in $(seq 1 "$runs"); do round "$cmd" >>"$data/rounds"; done
  printf '%-6s %14s %14s %16s\n' "$sh" "$(cut -d' ' -f1 "$data/rounds" | median)" \
    "$(cut -d' ' -f2 "$data/rounds" | median)" "$(cut -d' ' -f3 "$data/rounds" | median)"
done
