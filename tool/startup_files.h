// vorlix /init and vorlix /clear: the one marked line in a shell's
// start-up file that loads the glue.
#ifndef VORLIX_TOOL_STARTUP_FILES_H
#define VORLIX_TOOL_STARTUP_FILES_H

#include <stddef.h>

#include <string>

#include "tool/context.h"

#define STARTUP_MARKER "# added by vorlix /init"

// Adds (or brings up to date) the line for `shell` (NULL: the glue's shell,
// else $SHELL's) that loads the glue with the function named `cmd`.
// Returns the exit status.
int command_init_startup(Context* cx, const char* shell, const char* cmd, int jump);
// Removes the marked line. Returns the exit status.
int command_clear_startup(Context* cx, const char* shell);

// What /init notes on its line, in the marker's comment just after it,
// so that /clear gives the file back as it was.
#define STARTUP_NOTE_MADE ", which made the file"
#define STARTUP_NOTE_LINE_END ", which ended the line above"
// The same notes as a comment of their own before the marker, as /init
// wrote them before: /clear still reads them.
#define STARTUP_OLD_NOTE_MADE "# /init made the file  "
#define STARTUP_OLD_NOTE_LINE_END "# /init ended the line above  "

struct StartupEdit {
  const char* data;  // the file as it is
  size_t len;
  int existed;
  int strict_blocks;  // the shell refuses an empty block (bash)
  const char* line;   // the line to put in; NULL: take it out
  size_t line_len;
};

struct StartupResult {
  std::string out;   // the file's new bytes
  int marked = 0;    // marked lines found
  int stood_in = 0;  // marked lines left as `:` where a block needs a command
  int remove = 0;    // the file goes: /init made it and it holds nothing else
  int own_line = 0;  // the first unmarked line that loads the glue (1 is the
                     // first line of the result), else 0
};

// Every marked line taken out and `line` put in place of the first one
// (keeping its notes), or at the end after a line end if the file lacks its
// last one, noted on the line. Taking the line out undoes what the notes
// say. A file that loads the glue through a line of the user's own and has
// no marked line gets no line added: the glue would load twice.
StartupResult startup_edit(const StartupEdit* in);

#endif
