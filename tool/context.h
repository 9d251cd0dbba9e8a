// What every command of a run needs: how it was called and where the files are.
#ifndef VORLIX_TOOL_CONTEXT_H
#define VORLIX_TOOL_CONTEXT_H

#include <stddef.h>

#include <string>

struct Context {
  int from_glue = 0;           // called by the shell glue: the destination goes on fd 3
  const char* shell = NULL;    // the glue's shell (bash, zsh, fish), or NULL
  std::string index;
  std::string visits;
  std::string uses;            // the use store
  int have_paths = 0;          // 0 when the index could not be named (no HOME)
  // The visits file was refused (not ours: a symlink, a FIFO, another
  // user's) and the user told once: lookups and writers go on without it.
  int visits_refused = 0;
  int uses_refused = 0;  // the same for the use store
  int jump = 0;          // the glue's --jump: a clear favourite is gone to without the list
  int always_list = 0;   // NAMEi's --always-list: the list opens for one match too
};

// Exit statuses of the program.
enum { STATUS_CHANGED = 0, STATUS_NOTHING = 1, STATUS_USAGE = 2 };

// Names the index and visits files; 0 (after saying why) when they cannot be named.
int context_paths(Context* cx);

#endif
