# --- opening part ---
# vorlix, its completion and the hook that records visits; the function is
# named @CMD@ (init's --cmd names it). Only builtins and the program, named
# by its absolute path, run here, also where completion falls back on
# directories: fish's helper for that calls printf, which may be anything
# the user made of it. fish keeps functions from taking the names of most
# of its builtins (command, set, string, test, read...); the others are
# called through builtin. The parts marked below are also installed alone:
# the function part in fish's vendor functions, loaded at the first call,
# and the completion part in its vendor completions.
# --- end of part ---

# --- function part ---
# The destination is read from a pipe by read, a builtin: fish gives a
# command substitution none of the descriptors of the block around it, so
# inside one the program's output would have nowhere to go. A Ctrl+C that
# ends the program cancels the rest of the block around it, where its status
# would be read, so the status starts as that of an interrupt (130) and
# stays so when the block is cut short. The program is told fish's previous
# directory (fish keeps it in dirprev, not OLDPWD) for vorlix -, and after a
# jump the directory history is kept as fish's own cd keeps it, so that
# cd - and prevd still work.
function @CMD@ --description 'change directory by name'
    set -l __vorlix_previous $PWD
    set -l __vorlix_out
    set -l __vorlix_status 130
    begin
        set -lx OLDPWD $dirprev[-1]
        command @VORLIX@ --from-glue=fish@JUMP@ $argv 3>&1 1>&4 4>&- | builtin read -z __vorlix_out
        set __vorlix_status $pipestatus[1]
    end 4>&1
    if builtin test "$__vorlix_status" = 0; and builtin string match -q -- '*'\nvorlix-cd "$__vorlix_out"
        # The marker is cut off by length: string would add a line feed to
        # the directory and string collect strip every one at its end, its
        # own too.
        set -l __vorlix_length (builtin math (builtin string length -- "$__vorlix_out") - 10)
        builtin cd -- (builtin printf '%.*s' $__vorlix_length "$__vorlix_out" | builtin string collect -N); or return 1
        if builtin test "$PWD" != "$__vorlix_previous"
            set -q dirprev[25]; and set -e dirprev[1]
            if set -qU dirprev
                set -U -a dirprev $__vorlix_previous
            else
                set -g -a dirprev $__vorlix_previous
            end
            set -e dirnext
            set -g __fish_cd_direction prev
        end
    end
    return $__vorlix_status
end

# fish reports a command that is not there whatever its redirections, seven
# lines at every cd: a session that outlives the program (the package
# removed) stays quiet.
function __vorlix_hook --on-variable PWD
    builtin test -x @VORLIX@; or return 0
    builtin test "$VORLIX_NO_VISITS" = 1; or command @VORLIX@ --visit 2>/dev/null
end
# --- end of part ---

# --- completion part ---
# The word being completed reaches the program as the user means it, its
# escapes and quotes taken off.
function __vorlix_complete
    set -l __vorlix_t (builtin commandline -ct | builtin string unescape)
    set -q __vorlix_t[1]; or set __vorlix_t ''
    set -l __vorlix_c
    # As in the hook: nothing said once the program is gone.
    builtin test -x @VORLIX@; and set __vorlix_c (command @VORLIX@ --complete (builtin commandline -opc)[2..-1] "$__vorlix_t[1]" 2>/dev/null)
    if builtin test (builtin count $__vorlix_c) -gt 0
        builtin printf '%s\n' $__vorlix_c
    else
        builtin complete -C"__vorlix_no_command "(builtin commandline -ct) | builtin string match -r -- '.*/$'
    end
end

# Names are offered in the program's order (-k), best first.
builtin complete -c @CMD@ -e
builtin complete -c @CMD@ -f -k -a '(__vorlix_complete)'

# fish loads a completion file named after the command at its first
# completion, and one may erase ours (autojump's j.fish does); the set-up
# of an interactive session makes it load again. So at the first prompt the
# file is loaded, with nothing of ours for it to run, and ours put back.
function __vorlix_complete_@CMD@ --on-event fish_prompt
    builtin functions -e __vorlix_complete_@CMD@
    builtin complete -c @CMD@ -e
    builtin complete -c @CMD@ -f
    builtin complete -C'@CMD@ ' >/dev/null
    builtin complete -c @CMD@ -e
    builtin complete -c @CMD@ -f -k -a '(__vorlix_complete)'
end
# --- end of part ---

# --- jump part ---
# With init's --jump, @CMD@ goes straight to the directory used clearly
# most of those it could mean; @CMD@i always opens the list, and completes
# as @CMD@ does.
function @CMD@i --description 'change directory by name, choosing from the list'
    @CMD@ --always-list $argv
end
builtin complete -c @CMD@i -f -k -a '(__vorlix_complete)'
# --- end of part ---
