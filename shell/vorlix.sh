# vorlix: change directory by name, in bash and zsh.
#
# Load it from your shell's start-up file (or run `vorlix /init` once):
#     . /usr/local/share/vorlix/vorlix.sh
# Then `vorlix /scan` builds the index and `vorlix NAME` goes there.
#
# VORLIX_INDEX, when set, names the index file; by default it is
# ${XDG_DATA_HOME:-$HOME/.local/share}/vorlix/index. The index holds one
# directory per line with its slashes written as backslashes, the format the
# engine (vorlixcmp) reads.

vorlix() {
  [ -n "${ZSH_VERSION-}" ] && emulate -L zsh
  local dest
  case $# in
    0) __vorlix_banner; return ;;
  esac
  case $1 in
    copyright) [ $# -eq 1 ] && { __vorlix_banner; return; } ;;
    /scan) shift; (__vorlix_scan "$@"); return ;;
    md) [ $# -eq 2 ] && { (__vorlix_md "$2"); return; } ;;
    rd) [ $# -eq 2 ] && { (__vorlix_rd "$2"); return; } ;;
    /init) [ $# -eq 1 ] && { (__vorlix_init); return; } ;;
    /clear) [ $# -eq 1 ] && { (__vorlix_clear); return; } ;;
  esac
  if [ $# -gt 2 ]; then
    __vorlix_usage
    return 2
  fi
  dest=$(__vorlix_lookup "$@") || return
  builtin cd -- "$dest"
}

# Temporary files live in globals of a subshell (never of the user's shell),
# so that an exit trap still sees them after their function returned. The
# traps are set in each function's own body: zsh keeps a function's traps
# to that function.
__vorlix_cleanup() {
  rm -f -- "${__vorlix_tmp-}" "${__vorlix_tmp-}.counts" "${__vorlix_tmp-}.skip" "${__vorlix_narrowed-}"
}

__vorlix_usage() {
  printf '%s\n' "usage: vorlix NAME [/e] | /scan [--hidden] [DIR...] | md DIR | rd DIR | /init | /clear" >&2
}

__vorlix_say() { printf 'vorlix: %s\n' "$*" >&2; }

__vorlix_banner() { "$(__vorlix_engine)" copyright; }

# The engine: on PATH, else installed beside this script (PREFIX/bin).
__vorlix_engine() {
  local beside="${__vorlix_script%/*}/../../bin/vorlixcmp"
  if ! command -v vorlixcmp >/dev/null 2>&1 && [ -x "$beside" ]; then
    printf '%s\n' "$beside"
  else
    printf '%s\n' vorlixcmp
  fi
}

__vorlix_index() {
  printf '%s\n' "${VORLIX_INDEX:-${XDG_DATA_HOME:-$HOME/.local/share}/vorlix/index}"
}

# The absolute, physical path of an existing directory.
__vorlix_absolute() {
  case $1 in
    /*) (CDPATH='' cd -P -- "$1" 2>/dev/null && pwd -P) ;;
    *) (CDPATH='' cd -P -- "./$1" 2>/dev/null && pwd -P) ;;
  esac
}

# The index line for an absolute path; status 1 when a line cannot carry it
# (a backslash, line feed or carriage return, or more than 1999 bytes).
__vorlix_line_for() {
  local cr
  cr=$(printf '\r')
  case $1 in
    *\\* | *"$cr"* | *'
'*) return 1 ;;
  esac
  [ "$(printf '%s' "$1" | LC_ALL=C wc -c)" -le 1999 ] || return 1
  printf '%s\n' "$1" | tr '/' '\\'
}

# Replaces the index by what a command makes of it, atomically: a temporary
# file in the same folder, then a rename. A missing index reads as empty.
__vorlix_rewrite() {
  local index=$1
  shift
  mkdir -p -- "${index%/*}" || return 1
  trap __vorlix_cleanup EXIT; trap 'exit 130' INT; trap 'exit 143' TERM; trap 'exit 129' HUP
  __vorlix_tmp=$(mktemp "$index.XXXXXX") || return 1
  { [ -f "$index" ] && cat -- "$index"; } | "$@" >"$__vorlix_tmp" &&
    mv -f -- "$__vorlix_tmp" "$index"
}

__vorlix_append() {
  cat
  printf '%s\n' "$1"
}

__vorlix_without() {
  VORLIX_LINE=$1 LC_ALL=C awk 'BEGIN { line = ENVIRON["VORLIX_LINE"] "" } ($0 "") != line'
}

# Keeps the lines whose last component contains the key, a to z folded:
# every line the engine could score as a match.
__vorlix_narrow() {
  LC_ALL=C grep -a -i -F -e "$1" |
    VORLIX_KEY=$1 LC_ALL=C awk '
      BEGIN { key = toupper(ENVIRON["VORLIX_KEY"]) }
      { last = $0; sub(/.*\\/, "", last); if (index(toupper(last), key)) print }'
}

# Finds the directory for NAME [/e] and prints it; messages go to standard
# error. Runs in a command substitution, so its trap and files stay there.
__vorlix_lookup() {
  local name=$1 flag='' index key count result dir
  if [ $# -eq 2 ]; then
    case $2 in
      /e | /E) flag=/E ;;
      *) __vorlix_usage; return 2 ;;
    esac
  fi
  index=$(__vorlix_index)
  if [ ! -f "$index" ]; then
    __vorlix_say "there is no index yet; run 'vorlix /scan' to make one"
    return 1
  fi
  name=$(printf '%sx' "$name" | tr '/' '\\')
  name=${name%x}
  key=${name##*\\}
  trap __vorlix_cleanup EXIT; trap 'exit 130' INT; trap 'exit 143' TERM; trap 'exit 129' HUP
  __vorlix_narrowed=$(mktemp "${TMPDIR:-/tmp}/vorlix.XXXXXX") || return 1
  if [ -z "$key" ] || [ "$key" = '*' ]; then
    cat -- "$index" >"$__vorlix_narrowed"
  else
    __vorlix_narrow "$key" <"$index" >"$__vorlix_narrowed"
  fi
  count=$(wc -l <"$__vorlix_narrowed")
  if [ "$count" -gt 10000 ]; then
    __vorlix_say "$((count)) directories could be meant; give more of the name"
    rm -f -- "$__vorlix_narrowed"
    return 1
  fi
  # The chooser draws on the terminal itself; its result comes on standard
  # error, its messages on standard output.
  if [ -n "$flag" ]; then
    { result=$("$(__vorlix_engine)" "$__vorlix_narrowed" "$name" /E 2>&1 >&3 3>&-); } 3>&2
  else
    { result=$("$(__vorlix_engine)" "$__vorlix_narrowed" "$name" 2>&1 >&3 3>&-); } 3>&2
  fi
  rm -f -- "$__vorlix_narrowed"
  [ -n "$result" ] || return 1
  dir=$(printf '%sx' "$result" | tr '\\' '/')
  dir=${dir%x}
  if [ ! -d "$dir" ]; then
    __vorlix_say "$dir no longer exists; it is taken out of the index"
    __vorlix_rewrite "$index" __vorlix_without "$result"
    return 1
  fi
  printf '%s' "$dir"
}

# Glob characters of a path escaped for find's -path.
__vorlix_glob_quote() { printf '%s' "$1" | sed 's/[][*?\\]/\\&/g'; }

# Writes the index of every directory below the given ones in one find pass.
# Runs in a subshell: its traps and temporary files stay there, and an
# interrupted or failed scan leaves the old index as it was.
__vorlix_scan() {
  local hidden=0 index d abs found skipped nl cr progress=''
  local -a starts excused prune_hidden
  if [ "${1-}" = --hidden ]; then
    hidden=1
    shift
  fi
  [ $# -gt 0 ] || set -- "$HOME"
  starts=()
  excused=()
  for d in "$@"; do
    if ! abs=$(__vorlix_absolute "$d"); then
      __vorlix_say "$d is not a directory; the index is unchanged"
      return 1
    fi
    starts+=("$abs")
    excused+=(! -path "$(__vorlix_glob_quote "$abs")")
  done
  prune_hidden=()
  [ "$hidden" = 1 ] || prune_hidden=(\( -type d -name '.*' "${excused[@]}" -prune \) -o)
  index=$(__vorlix_index)
  mkdir -p -- "${index%/*}" || return 1
  trap __vorlix_cleanup EXIT; trap 'exit 130' INT; trap 'exit 143' TERM; trap 'exit 129' HUP
  __vorlix_tmp=$(mktemp "$index.XXXXXX") || return 1
  nl='
'
  cr=$(printf '\r')
  [ -t 2 ] && progress=1
  find "${starts[@]}" "${prune_hidden[@]}" \
    \( -type d \( -path '*\\*' -o -path "*$nl*" -o -path "*$cr*" \) \
    -fprintf "$__vorlix_tmp.skip" 'x\n' -prune \) -o -type d -print 2>/dev/null |
    VORLIX_COUNTS="$__vorlix_tmp.counts" VORLIX_PROGRESS=$progress LC_ALL=C awk '
      BEGIN { show = ENVIRON["VORLIX_PROGRESS"] == "1" }
      length($0) > 1999 { skipped++; next }
      {
        gsub("/", "\\\\"); print; found++
        if (show && found % 1000 == 0) {
          printf "\r%d directories", found > "/dev/stderr"; fflush("/dev/stderr")
        }
      }
      END { print found + 0, skipped + 0 > ENVIRON["VORLIX_COUNTS"] }' >"$__vorlix_tmp" || return 1
  [ -n "$progress" ] && printf '\r\033[K' >&2
  read -r found skipped <"$__vorlix_tmp.counts" || return 1
  skipped=$((skipped + $(wc -l <"$__vorlix_tmp.skip")))
  mv -f -- "$__vorlix_tmp" "$index" || return 1
  __vorlix_say "$found directories indexed, $skipped skipped"
}

__vorlix_md() {
  local abs line
  mkdir -- "$1" || return 1
  abs=$(__vorlix_absolute "$1") || return 1
  if ! line=$(__vorlix_line_for "$abs"); then
    __vorlix_say "$abs was made, but an index line cannot carry its name"
    return 0
  fi
  __vorlix_rewrite "$(__vorlix_index)" __vorlix_append "$line"
}

__vorlix_rd() {
  local abs line
  abs=$(__vorlix_absolute "$1") || {
    __vorlix_say "$1 is not a directory"
    return 1
  }
  rmdir -- "$1" || return 1
  line=$(__vorlix_line_for "$abs") || return 0
  [ -f "$(__vorlix_index)" ] || return 0
  __vorlix_rewrite "$(__vorlix_index)" __vorlix_without "$line"
}

__vorlix_marker() { printf '%s' '# added by vorlix /init'; }

__vorlix_rc() {
  if [ -n "${ZSH_VERSION-}" ]; then
    printf '%s\n' "${ZDOTDIR:-$HOME}/.zshrc"
  else
    printf '%s\n' "$HOME/.bashrc"
  fi
}

# Adds the line that loads this script to the shell's start-up file, once.
__vorlix_init() {
  local rc quoted
  rc=$(__vorlix_rc)
  if [ -f "$rc" ] && grep -qF -- "$(__vorlix_marker)" "$rc"; then
    __vorlix_say "$rc already loads vorlix"
    return 0
  fi
  quoted=$(printf '%s' "$__vorlix_script" | sed "s/'/'\\\\''/g")
  printf "[ -r '%s' ] && . '%s'  %s\n" "$quoted" "$quoted" "$(__vorlix_marker)" >>"$rc" || return 1
  __vorlix_say "$rc now loads vorlix"
}

# Takes that line out again, atomically, keeping the file's mode.
__vorlix_clear() {
  local rc real
  rc=$(__vorlix_rc)
  if [ ! -f "$rc" ] || ! grep -qF -- "$(__vorlix_marker)" "$rc"; then
    __vorlix_say "$rc does not load vorlix"
    return 0
  fi
  real=$(readlink -f -- "$rc") || return 1
  trap __vorlix_cleanup EXIT; trap 'exit 130' INT; trap 'exit 143' TERM; trap 'exit 129' HUP
  __vorlix_tmp=$(mktemp "$real.XXXXXX") || return 1
  grep -vF -- "$(__vorlix_marker)" "$real" >"$__vorlix_tmp"
  [ $? -le 1 ] && chmod --reference="$real" -- "$__vorlix_tmp" &&
    mv -f -- "$__vorlix_tmp" "$real" || return 1
  __vorlix_say "$rc no longer loads vorlix"
}

# Where this script lives, for the engine beside it and for /init.
if [ -n "${BASH_VERSION-}" ]; then
  __vorlix_script=${BASH_SOURCE[0]}
elif [ -n "${ZSH_VERSION-}" ]; then
  __vorlix_script=${(%):-%x}
fi
case ${__vorlix_script-} in
  /*) ;;
  *) __vorlix_script="$PWD/${__vorlix_script-vorlix.sh}" ;;
esac
