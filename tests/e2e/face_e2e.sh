#!/usr/bin/env bash
# The chooser's own face as vorlix asks the engine for it, and the lookups
# that go with it, in real interactive bash, zsh and fish under tmux: a tree
# of 40 directories named src under parents with UTF-8 names, a combining
# mark and a byte that is no UTF-8; the rows read off the pane cell by cell,
# typing to filter, several words, a function of the user's own name with
# its completion, and /forget and /add changing the index alone.
#   face_e2e.sh PATH-OF-VORLIXCMP [bash] [zsh] [fish]
# (vorlix is beside vorlixcmp.)
BIN=$(cd "$(dirname "$1")" && pwd)
shift
KINDS=("$@")
((${#KINDS[@]})) || KINDS=(bash zsh fish)
VORLIX="$BIN/vorlix"
. "$(dirname "$0")/shell_harness.sh"
# The script's own reading of the pane's text is UTF-8; its matching of
# names, a to z in any case, is done under LC_ALL=C.
export LC_ALL=C.UTF-8

# The parents of the 40 src directories, as NAME:CELLS, the cells the name
# takes on a terminal: é as one letter, é as e and a combining mark, wide
# characters two cells each, a byte that is no UTF-8 as one U+FFFD.
PARENTS=(alpha:5 'caf\xc3\xa9:4' 'cafe\xcc\x81:4' '\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e:6' 'bad\xe9x:5')
for ((i = 1; i <= 35; i++)); do PARENTS+=("$(printf 'p%02d:3' "$i")"); done
# The bytes a name of the table stands for.
bytes() { printf '%b' "$1"; }
# How the chooser shows a name: the same text, but the lone byte as the
# replacement character.
shown_name() { bytes "${1//\\xe9x/�x}"; }

# A scratch folder of shared data for XDG_DATA_DIRS: fish looks there for
# vendor functions, and must not find those of a vorlix installed on the
# machine.
mkdir -p "$SH_DIR/xdg-data" "$SH_DIR/xdg-config"

# The tree, the home and the start-up file of SH_KIND's shell; sets T, H,
# SHELL_CMD. Everything the programs and the shell read is set here.
make_home() {
  H="$SH_DIR/$SH_KIND/home"
  T="$SH_DIR/$SH_KIND/tree"
  local p
  for p in "${PARENTS[@]}"; do mkdir -p "$T/$(bytes "${p%:*}")/src"; done
  mkdir -p "$H/.config/fish" "$H/.local/share" "$H/.local/state" "$H/.cache" "$H/run"
  chmod 700 "$H/run"
  local shell
  shell=$(command -v "$SH_KIND")
  SHELL_CMD="HOME=$H PATH=$BIN:/usr/bin:/bin SHELL=$shell TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8"
  SHELL_CMD+=" XDG_CONFIG_HOME=$H/.config XDG_DATA_HOME=$H/.local/share XDG_STATE_HOME=$H/.local/state"
  SHELL_CMD+=" XDG_CACHE_HOME=$H/.cache XDG_RUNTIME_DIR=$H/run XDG_DATA_DIRS=$SH_DIR/xdg-data"
  SHELL_CMD+=" XDG_CONFIG_DIRS=$SH_DIR/xdg-config VORLIX_INDEX=$H/index"
  case $SH_KIND in
    bash)
      printf '%s\n' "PS1='\$ '" "eval \"\$($(printf %q "$VORLIX") init bash)\"" >"$H/.bashrc"
      SHELL_CMD+=" $shell --noprofile --rcfile $H/.bashrc -i"
      ;;
    zsh)
      printf '%s\n' 'autoload -Uz compinit && compinit -u -d "$HOME/.zcompdump"' "PS1='\$ '" \
        "eval \"\$($(printf %q "$VORLIX") init zsh)\"" >"$H/.zshrc"
      SHELL_CMD+=" ZDOTDIR=$H $shell -d -i"
      ;;
    fish)
      # fish adds its own vendor folders under /usr whatever XDG_DATA_DIRS
      # says; only fish's own functions and completions are used here.
      cat >"$H/.config/fish/config.fish" <<FISH
set -g fish_greeting ''
set -g fish_autosuggestion_enabled 0
set fish_function_path \$__fish_data_dir/functions
set fish_complete_path \$__fish_data_dir/completions
function fish_prompt; builtin echo -n '\$ '; end
$(printf %q "$VORLIX") init fish | source
FISH
      SHELL_CMD+=" $shell -i"
      ;;
  esac
}

# The visible screen (the chooser's, while it is open).
pane() { tm capture-pane -p -t "$SH_SESSION" 2>/dev/null; }

# The text of the chooser's rows, padding and frame taken off, empty rows
# left out.
chooser_rows() {
  pane | awk '/┌/ { f = 1; next } /└/ { f = 0 } f' |
    sed -e 's/^ *│ //' -e 's/ *│ *$//' | grep -av '^$'
}

# The shown paths whose text holds WORD, a to z in any case, one a line,
# in the engine's order.
rows_holding() {
  local p
  for p in "${PARENTS[@]}"; do printf '%s\n' "$T/$(shown_name "${p%:*}")/src"; done |
    LC_ALL=C sort | LC_ALL=C grep -aiF -- "$1"
}

# Waits up to 5 s for the chooser to show exactly the rows given (one a line).
wait_rows() {
  local want=$1 deadline=$((SECONDS + 5)) got
  while ((SECONDS < deadline)); do
    got=$(chooser_rows)
    [ "$got" = "$want" ] && return 0
    sleep 0.02
  done
  same "$got" "$want"
}

# Waits up to 5 s for the chooser's first row to be ROW.
wait_first_row() {
  local deadline=$((SECONDS + 5)) got
  while ((SECONDS < deadline)); do
    got=$(chooser_rows | head -n 1)
    [ "$got" = "$1" ] && return 0
    sleep 0.02
  done
  same "$got" "$1"
}

# Cells a text takes on the terminal.
cells() { printf '%s' "$1" | LC_ALL=C.UTF-8 wc -L; }

# Every row of the frame, the lines holding its corners too, ends with its
# border in the same cell: none is a cell short or long, wide characters
# included.
frame_aligned() {
  local widths
  widths=$(pane | awk '/┌/ { f = 1 } f { print } /└/ { f = 0 }' | sed 's/ *$//' |
    while IFS= read -r line; do cells "$line"; done | sort -u)
  [ "$(wc -l <<<"$widths")" = 1 ] && return 0
  echo "  the frame's rows end in different cells: $(tr '\n' ' ' <<<"$widths")" >&2
  pane | sed 's/^/  | /' >&2
  return 1
}

# The row of PARENT (NAME:CELLS) shows its path with slashes, each
# character in its cells: padded to the frame's right border as the
# alpha row is, by the cells given rather than by what the text holds.
row_in_cells() {
  local name=${1%:*} n=${1##*:} alpha text want
  alpha=$(pane | grep -aF "$T/alpha/src" | sed 's/ *$//')
  text="$T/$(shown_name "$name")/src"
  # The alpha row's text and padding, as cells: "<left>│ <path><pad>│".
  local left=${alpha%%│*} inner=${alpha#*│}
  inner=${inner%│}
  local pad=$((${#inner} - 1 - ${#T} - 1 - n - 4))
  printf -v want '%s│ %s%*s│' "$left" "$text" "$pad" ''
  pane | sed 's/ *$//' | grep -qxF -- "$want" && return 0
  echo "  no row reads [$want]" >&2
  pane | grep -aF "/src" | sed 's/^/  | /' >&2
  return 1
}

# The index lines of the visits file (each line begins with its time).
visit_lines() { sed -E 's/^[0-9]+ //' "$H/index.visits" 2>/dev/null; }

# The index and the visits file, sorted together.
index_and_visits() { { cat "$H/index" 2>/dev/null; visit_lines; } | LC_ALL=C sort -u; }

# Whether LINE is among the visits recorded.
visited() { visit_lines | grep -qxF -- "$1"; }

# The tree, every directory of it.
tree_listing() { find "$T" | LC_ALL=C sort; }

# A path as the shell types it.
word() { shell_word "$(bytes "$1")"; }

# The line that loads the glue with the function named j.
load_j() {
  if [ "$SH_KIND" = fish ]; then
    printf '%q init fish --cmd j | source' "$VORLIX"
  else
    printf 'eval "$(%q init %s --cmd j)"' "$VORLIX" "$SH_KIND"
  fi
}

# vorlix src: 40 rows, slashes, every character in its cells; typing 'alp
# leaves the alpha row, Backspace brings the rest back, Enter goes there.
case_chooser_face() {
  sh_run plain "builtin cd -- $(shell_word "$H")"
  sh_begin plain "vorlix src"
  sh_go
  check "$SH_KIND: the chooser opens" sh_wait_screen "Vorlix v2.31"
  check "$SH_KIND: the chooser shows the 40 rows with slashes" wait_rows "$(rows_holding /)"
  check "$SH_KIND: the frame's right border stays in its column" frame_aligned
  local p
  for p in "${PARENTS[@]:1:4}"; do
    check "$SH_KIND: the row of $p in its cells" row_in_cells "$p"
  done
  # The quote asks for alp as it stands: a plain word's letters may also be
  # met one by one in the scratch folder's random name.
  sh_type "'alp"
  check "$SH_KIND: the filter in the bottom line" sh_wait_for pane "└─┤'alp├" 5
  check "$SH_KIND: typing 'alp leaves the alpha rows" wait_rows "$(rows_holding alp)"
  check "$SH_KIND: the frame keeps its size while filtered" frame_aligned
  sh_keys BSpace
  check "$SH_KIND: Backspace takes one letter" wait_rows "$(rows_holding al)"
  sh_keys BSpace BSpace BSpace
  check "$SH_KIND: Backspace brings the rest back" wait_rows "$(rows_holding /)"
  sh_type "'alp"
  check "$SH_KIND: typing 'alp again" wait_rows "$(rows_holding alp)"
  sh_keys Enter
  sh_end
  check "$SH_KIND: Enter goes to the row shown" ended_in "$T/alpha/src"
  check "$SH_KIND: the chooser's pick succeeds" same "$RC" 0
}

# On a pane too narrow for the paths: rows cut at the right edge keep the
# frame whole, and End on the row of wide characters puts its last
# character at the right edge, a cut wide character never pushing the
# border.
case_narrow_rows() {
  tm resize-window -t "$SH_SESSION" -x 40 -y 50
  sh_run plain "builtin cd -- $(shell_word "$H")"
  sh_begin try "vorlix src"
  sh_go
  check "$SH_KIND, 40 columns: the chooser opens" sh_wait_screen "Vorlix v2.31"
  check "$SH_KIND, 40 columns: the rows are cut" sh_wait_for pane "→│" 5
  check "$SH_KIND, 40 columns: the frame is whole" frame_aligned
  sh_type 日本
  check "$SH_KIND, 40 columns: the filter leaves one row" sh_wait_for pane "└─┤日本├" 5
  sh_keys End
  check "$SH_KIND, 40 columns: End shows the row's end" sh_wait_for pane "語/src │" 5
  check "$SH_KIND, 40 columns: the frame is whole after End" frame_aligned
  sh_keys Left
  check "$SH_KIND, 40 columns: Left moves by a character" sh_wait_for pane "語/sr→│" 5
  check "$SH_KIND, 40 columns: the frame is whole after Left" frame_aligned
  sh_keys Escape
  sh_end
  check "$SH_KIND, 40 columns: Escape fails" same "$RC" 1
  tm resize-window -t "$SH_SESSION" -x 200 -y 50
}

# Words before the name, and a name holding a slash, go straight to the
# one directory they leave (UTF-8 words matched byte for byte).
case_words() {
  local words want line w
  local -a each
  for words in 'alpha src:alpha' 'ALPHA src:alpha' 'alpha/src:alpha' 'caf\xc3\xa9 src:caf\xc3\xa9' \
    'cafe\xcc\x81 src:cafe\xcc\x81' '\xe6\x97\xa5\xe6\x9c\xac src:\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e'; do
    want=${words##*:}
    read -ra each <<<"${words%:*}"
    line=vorlix
    for w in "${each[@]}"; do line+=" $(word "$w")"; done
    sh_run plain "builtin cd -- $(shell_word "$H")"
    sh_run plain "$line"
    check "$SH_KIND: vorlix ${words%:*} goes straight there" ended_in "$T/$(bytes "$want")/src"
  done
  sh_run plain "builtin cd -- $(shell_word "$H")"
  sh_run try "vorlix beta src"
  check "$SH_KIND: a word no path holds fails" same "$RC" 1
  check "$SH_KIND: a word no path holds stays" ended_in "$H"
}

# The glue loaded with --cmd j: j with Tab completes under the words before
# it and goes; j opens the chooser in vorlix's face, where a wide character
# typed filters and Backspace takes the whole character away.
case_cmd_j() {
  sh_run plain "$(load_j)"
  check "$SH_KIND: the glue with --cmd j loads" same "$RC" 0
  sh_run plain "builtin cd -- $(shell_word "$H")"
  sh_tab_run "j alpha sr"
  check "$SH_KIND: Tab completes j's last word" tabbed_to "j alpha src"
  check "$SH_KIND: j alpha src goes" ended_in "$T/alpha/src"
  sh_run plain "builtin cd -- $(shell_word "$H")"
  # The visits of the cases before would put their rows first.
  rm -f "$H/index.visits" "$H/index.uses"
  sh_tab_begin "j sr"
  check "$SH_KIND: j src opens the chooser" sh_wait_screen "Vorlix v2.31"
  check "$SH_KIND: j src shows the 40 rows" wait_rows "$(rows_holding /)"
  sh_type 日本
  check "$SH_KIND: a wide character typed filters" wait_rows "$(rows_holding 日本)"
  sh_keys BSpace
  check "$SH_KIND: Backspace takes a whole character" sh_wait_for pane "└─┤日├" 5
  check "$SH_KIND: the filter of one wide character" wait_rows "$(rows_holding 日)"
  sh_keys Enter
  sh_tab_end
  check "$SH_KIND: j src: Enter goes" ended_in "$T/日本語/src"
}

# /forget takes directories out of the index and the visits, /add - brings
# them back from standard input; the tree stays as it was.
case_forget_add() {
  local nfc bad
  nfc=$(bytes 'caf\xc3\xa9')
  bad=$(bytes 'bad\xe9x')
  # A visit of a directory about to be forgotten.
  sh_run plain "builtin cd -- $(shell_word "$T/$nfc/src")"
  sh_run plain "builtin cd -- $(shell_word "$H")"
  check "$SH_KIND: the visit is recorded" visited "$(index_line "$T/$nfc/src")"
  local before tree
  before=$(index_and_visits)
  tree=$(tree_listing)
  cp "$H/index" "$SH_DIR/index.before"
  sh_run plain "vorlix /forget $(shell_word "$T/$nfc") $(shell_word "$T/$bad")"
  check "$SH_KIND: /forget succeeds" same "$RC" 0
  check "$SH_KIND: /forget counts what went" shows "4 directories taken out of the index"
  check "$SH_KIND: /forget takes them and what is below out of the index and visits" same \
    "$(index_and_visits)" "$(grep -avF -e "$(index_line "$T/$nfc")" -e "$(index_line "$T/$bad")" <<<"$before")"
  check "$SH_KIND: /forget leaves the directories" same "$(tree_listing)" "$tree"
  sh_run try "vorlix $(shell_word "$nfc") src"
  check "$SH_KIND: a forgotten directory is not found" same "$RC" 1
  check "$SH_KIND: a forgotten directory: the shell stays" ended_in "$H"

  printf '%s\n' "$T/$nfc" "$T/$nfc/src" "$T/no such" "$T/$bad/src" "$T/$bad" >"$SH_DIR/add.$SH_KIND"
  sh_run plain "command cat $(shell_word "$SH_DIR/add.$SH_KIND") | vorlix /add -"
  check "$SH_KIND: /add - fails for the line that named no directory" same "$RC" 1
  check "$SH_KIND: /add - counts what it added" shows "4 directories added to the index"
  check "$SH_KIND: /add - counts the line that named no directory" shows "1 line of standard input named no directory"
  # (A rewrite of the index folds the visits in.)
  check "$SH_KIND: /add - brings the lines back" same "$(index_and_visits)" "$before"
  check "$SH_KIND: /add - puts them in the index" same "$(LC_ALL=C comm -23 "$SH_DIR/index.before" "$H/index")" ""
  check "$SH_KIND: /add - leaves the directories" same "$(tree_listing)" "$tree"
  sh_run plain "vorlix $(shell_word "$nfc") src"
  check "$SH_KIND: an added directory is found" ended_in "$T/$nfc/src"
}

# The glue loaded with --jump --cmd z: z goes straight to the directory
# used clearly most, and opens the list where none is; zi always opens it,
# best first, for one match too, and alone on every directory.
case_jump() {
  local load
  if [ "$SH_KIND" = fish ]; then
    load=$(printf '%q init fish --jump --cmd z | source' "$VORLIX")
  else
    load=$(printf 'eval "$(%q init %s --jump --cmd z)"' "$VORLIX" "$SH_KIND")
  fi
  sh_run plain "$load"
  check "$SH_KIND: the glue with --jump --cmd z loads" same "$RC" 0
  sh_run plain "builtin cd -- $(shell_word "$H")"
  rm -f "$H/index.visits" "$H/index.uses"
  sh_begin plain "z src"
  sh_go
  check "$SH_KIND: z src with no uses opens the list" sh_wait_screen "Vorlix v2.31"
  sh_keys Escape
  sh_end
  check "$SH_KIND: z src, the list closed: the shell stays" ended_in "$H"
  local d
  for d in alpha p07 alpha; do
    sh_run plain "builtin cd -- $(shell_word "$T/$d/src")"
    sh_run plain "builtin cd -- $(shell_word "$H")"
  done
  sh_run plain "z src"
  check "$SH_KIND: z src goes to the one used most" ended_in "$T/alpha/src"
  sh_run plain "builtin cd -- $(shell_word "$H")"
  sh_tab_begin "zi alpha sr"
  check "$SH_KIND: zi alpha src, one match, opens the list" sh_wait_screen "Vorlix v2.31"
  check "$SH_KIND: zi alpha src: the one match alone" wait_rows "$T/alpha/src"
  sh_keys Enter
  sh_tab_end
  check "$SH_KIND: Tab completes zi's last word" tabbed_to "zi alpha src"
  check "$SH_KIND: zi alpha src: Enter goes" ended_in "$T/alpha/src"
  sh_run plain "builtin cd -- $(shell_word "$H")"
  sh_begin plain "zi"
  sh_go
  check "$SH_KIND: zi alone opens the list" sh_wait_screen "Vorlix v2.31"
  sh_keys Escape
  sh_end
  check "$SH_KIND: zi alone, the list closed: the shell stays" ended_in "$H"
  sh_run plain "builtin cd -- $(shell_word "$H")"
  sh_begin plain "zi src"
  sh_go
  check "$SH_KIND: zi src opens the list" sh_wait_screen "Vorlix v2.31"
  check "$SH_KIND: zi src: the one used most first" wait_first_row "$T/alpha/src"
  sh_keys Down Enter
  sh_end
  check "$SH_KIND: zi src: Down and Enter pick the next" ended_in "$T/p07/src"
  # alpha 4 uses (zi alpha src's cd counted), p07 now 2 (the pick's) and
  # then 4: no clear favourite.
  for d in p07 p07; do
    sh_run plain "builtin cd -- $(shell_word "$H")"
    sh_run plain "builtin cd -- $(shell_word "$T/$d/src")"
  done
  sh_run plain "builtin cd -- $(shell_word "$H")"
  sh_begin plain "z src"
  sh_go
  check "$SH_KIND: z src with two used alike opens the list" sh_wait_screen "Vorlix v2.31"
  sh_keys Escape
  sh_end
  check "$SH_KIND: z src, a tie closed: the shell stays" ended_in "$H"
}

face_suite() {
  SH_KIND=$1
  make_home
  sh_start "$SH_KIND" "$H" "$SHELL_CMD"
  sh_run plain "vorlix /scan $(shell_word "$T")"
  check "$SH_KIND: /scan of the tree" same "$RC" 0
  case_chooser_face
  case_narrow_rows
  case_words
  case_cmd_j
  case_forget_add
  case_jump
  sh_stop
}

for kind in "${KINDS[@]}"; do face_suite "$kind"; done
sh_summary
