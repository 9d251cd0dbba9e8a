# --- opening part ---
# vorlix for xonsh: the alias @CMD@ (init's --cmd names it), a Python
# function, its completion and the hook that records visits. It is Python
# throughout, loaded by execx of what `vorlix init xonsh` prints, or by
# source of the file the install puts beside the program. Only the program,
# by its absolute path, runs, through Python's subprocess, and the
# directory changes through xonsh's own cd, not the alias of that name,
# so no alias of the user's takes over.
# --- end of part ---

# --- function part ---
# The destination comes back on fd 3, a pipe of its own, while the
# program's standard output stays the user's, and only a lookup that ends
# on the marker changes directory. Ctrl+C reaches the program too; its end
# is waited for, and the status is that of an interrupt.
def __vorlix_alias(args, stdin=None, stdout=None, stderr=None):
    import os
    import subprocess
    import xonsh.dirstack

    program = @VORLIX@
    read_end, write_end = os.pipe()
    try:
        child = subprocess.Popen(
            [program, "--from-glue=xonsh", *"@JUMP@".split(), *args],
            env=__xonsh__.env.detype(),
            pass_fds=(3,),
            preexec_fn=lambda: os.dup2(write_end, 3),
        )
    except OSError as e:
        os.close(read_end)
        os.close(write_end)
        print(f"vorlix: cannot run {program}: {e.strerror}", file=__import__("sys").stderr)
        return 1
    os.close(write_end)
    out = b""
    try:
        with os.fdopen(read_end, "rb") as pipe:
            out = pipe.read()
        status = child.wait()
    except KeyboardInterrupt:
        child.wait()
        return 130
    if status != 0:
        return status if status > 0 else 128 - status
    marker = b"\nvorlix-cd"
    if out.endswith(marker):
        xonsh.dirstack.cd([os.fsdecode(out[: -len(marker)])])
        if os.getcwd() != os.fsdecode(out[: -len(marker)]):
            return 1
    return 0


# It runs in the foreground, where the chooser has the terminal, and
# changes the directory of xonsh itself.
__vorlix_alias.__xonsh_threadable__ = False
aliases["@CMD@"] = __vorlix_alias


# The visit after every change, unless VORLIX_NO_VISITS is 1; quiet once
# the program is gone, as a session may outlive it. Loaded again, the glue
# keeps the hook it added first.
def __vorlix_hook(olddir, newdir, **kwargs):
    import os
    import subprocess

    program = @VORLIX@
    if __xonsh__.env.get("VORLIX_NO_VISITS") == "1" or not os.access(program, os.X_OK):
        return
    subprocess.run([program, "--visit"], env=__xonsh__.env.detype(), stderr=subprocess.DEVNULL)


if not any(getattr(h, "__name__", "") == "__vorlix_hook" for h in events.on_chdir):
    events.on_chdir(__vorlix_hook)
# --- end of part ---

# --- completion part ---
# The program is handed the words after the command, unquoted, the last
# the one being completed; each name it offers goes on the line as a
# Python string where it holds more than letters, digits and /._-.
import xonsh.completers.completer as __vorlix_completer
import xonsh.completers.tools as __vorlix_completer_tools


@__vorlix_completer_tools.contextual_completer
def __vorlix_complete(context):
    import os
    import re
    import subprocess

    command = context.command
    if command is None or command.arg_index < 1 or command.args[0].value not in ("@CMD@", "@CMD@i"):
        return None
    program = @VORLIX@
    if not os.access(program, os.X_OK):
        return None
    words = [a.value for a in command.args[1 : command.arg_index]] + [command.prefix]
    found = subprocess.run(
        [program, "--complete", *words],
        env=__xonsh__.env.detype(),
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
    ).stdout
    names = os.fsdecode(found).split("\n")[:-1]
    if not names:
        return None
    return {n if re.fullmatch(r"[\w/.-]+", n) else repr(n) for n in names}, len(command.prefix)


__vorlix_completer.add_one_completer("@CMD@", __vorlix_complete, "start")
# --- end of part ---

# --- jump part ---
# With init's --jump, @CMD@ goes straight to the directory used clearly
# most of those it could mean; @CMD@i always opens the list, and completes
# as @CMD@ does.
def __vorlix_listing_alias(args, stdin=None, stdout=None, stderr=None):
    return __vorlix_alias(["--always-list", *args])


__vorlix_listing_alias.__xonsh_threadable__ = False
aliases["@CMD@i"] = __vorlix_listing_alias
__vorlix_completer.add_one_completer("@CMD@i", __vorlix_complete, "start")
# --- end of part ---
