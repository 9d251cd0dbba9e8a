#include "tool/destination.h"

#include <string.h>
#include <unistd.h>

#include <string>

#include "sys/file_io.h"
#include "tool/say.h"
#include "tool/user_shell.h"

// Run without the glue, straight at a terminal: the path alone would look
// like the jump was made. Inside $(...) standard output is a pipe, and
// cd "$(vorlix x)" is as it was.
static void say_shell_stays(void) {
  const ShellGlue* g = user_shell();
  if (g)
    say("the shell did not move: vorlix ran without its shell glue; load it with %s, "
        "or start a new shell after vorlix /init",
        g->typed_line);
  else
    say("the shell did not move: vorlix ran without its shell glue; vorlix --help says how to load it");
}

int destination_emit(const Context* cx, const char* path, size_t len) {
  // tcsh reads the destination a line a word.
  if (cx->from_glue && cx->shell && strcmp(cx->shell, "tcsh") == 0 && memchr(path, '\n', len)) {
    say("tcsh cannot be handed a directory whose name holds a line feed: %.*s", (int)len, path);
    return STATUS_NOTHING;
  }
  // One write, so that the shell never reads the path without its end.
  std::string text(path, len);
  text += cx->from_glue ? DESTINATION_MARKER : "\n";
  SysError err = {0, NULL};
  int ok = write_all(cx->from_glue ? 3 : 1, text.data(), text.size(), &err);
  if (!ok) {
    say("cannot hand the directory to the shell: %s", strerror(err.code));
    return STATUS_NOTHING;
  }
  if (!cx->from_glue && isatty(1)) say_shell_stays();
  return STATUS_CHANGED;
}
