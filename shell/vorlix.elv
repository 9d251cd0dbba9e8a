# --- opening part ---
# vorlix for elvish: the function @CMD@ (init's --cmd names it), its
# completion and the hook that records visits. It is loaded by eval of
# what `vorlix init elvish` prints, or as the module the install puts in
# elvish's lib folder (`use vorlix`); either way edit:add-var gives the
# prompt its function. Only the program, by its absolute path, and
# builtins named through their module (builtin:, str:, file:) run, so no
# function of the user's named like one of them takes over; elvish's
# special commands (if, try, var, set, tmp, fn) no function can take.
# --- end of part ---

use builtin
use file
use str

# --- function part ---
# elvish keeps no previous directory: the hook before every change keeps
# it, for vorlix -.
var __vorlix_oldpwd = $builtin:pwd
set builtin:before-chdir = [$@builtin:before-chdir {|_| set __vorlix_oldpwd = $builtin:pwd }]

# The destination comes back on fd 3, a pipe of its own, while the
# program's standard output stays the user's, and only a lookup that ends
# on the marker changes directory. A failure of the program (no match,
# Esc, Ctrl+C) is thrown on, as elvish throws for any command that fails.
fn @CMD@ {|@args|
  var pipe = (file:pipe)
  var failure = $nil
  try {
    tmp E:OLDPWD = $__vorlix_oldpwd
    (builtin:external @VORLIX@) --from-glue=elvish@JUMP@ $@args 3>$pipe[w]
  } catch e {
    set failure = $e
  } finally {
    file:close $pipe[w]
  }
  var out = (builtin:slurp < $pipe[r])
  file:close $pipe[r]
  if (builtin:not-eq $failure $nil) {
    builtin:fail $failure
  }
  if (str:has-suffix $out "\nvorlix-cd") {
    builtin:cd (str:trim-suffix $out "\nvorlix-cd")
  }
}
edit:add-var @CMD@~ $@CMD@~

# The visit after every change, unless VORLIX_NO_VISITS is 1; quiet once
# the program is gone, as a session may outlive it.
set builtin:after-chdir = [$@builtin:after-chdir {|_|
    if (and (builtin:not-eq $E:VORLIX_NO_VISITS 1) (builtin:has-external @VORLIX@)) {
      try { (builtin:external @VORLIX@) --visit 2>/dev/null } catch { }
    }
}]
# --- end of part ---

# --- completion part ---
# The program is handed the words after the command, the last the one
# being completed; without a name it offers, file names. elvish keeps the
# offers that start with what was typed.
var __vorlix_complete = {|@words|
  var offers = []
  # Sliced before it is exploded: $@words[1..] would slice each word.
  var after = $words[1..]
  if (builtin:has-external @VORLIX@) {
    try {
      set offers = [((builtin:external @VORLIX@) --complete $@after 2>/dev/null)]
    } catch { }
  }
  if (builtin:> (builtin:count $offers) 0) {
    builtin:put $@offers
  } else {
    edit:complete-filename $words[-1]
  }
}
# Set through eval: the editor's variables are there only when elvish
# runs interactively, which is when this runs, but not when it compiles.
eval 'set edit:completion:arg-completer[@CMD@] = $c' &ns=(builtin:ns [&c=$__vorlix_complete])
# --- end of part ---

# --- jump part ---
# With init's --jump, @CMD@ goes straight to the directory used clearly
# most of those it could mean; @CMD@i always opens the list, and completes
# as @CMD@ does.
fn @CMD@i {|@args| @CMD@ --always-list $@args }
edit:add-var @CMD@i~ $@CMD@i~
eval 'set edit:completion:arg-completer[@CMD@i] = $c' &ns=(builtin:ns [&c=$__vorlix_complete])
# --- end of part ---
