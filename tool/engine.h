// The engine, vorlixcmp, run as a child to choose among lines.
#ifndef VORLIX_TOOL_ENGINE_H
#define VORLIX_TOOL_ENGINE_H

#include <stddef.h>

#include "index/lines.h"
#include "tool/context.h"

enum EngineOutcome {
  ENGINE_PICKED = 1,       // `result` holds one of the lines sent
  ENGINE_NOTHING = 2,      // no choice: cancelled, or no terminal to choose on
  ENGINE_FAILED = 3,       // missing, or ended in a way the contract does not know (said why)
  ENGINE_INTERRUPTED = 4   // ended by a signal the user sent (`signal` tells which)
};

struct EngineRun {
  EngineOutcome outcome;
  size_t picked;  // with ENGINE_PICKED: the index of the line picked
  int signal;     // with ENGINE_INTERRUPTED
};

// Where vorlixcmp is: beside this program's own executable, else on PATH.
// Returns 0 when it is nowhere.
int engine_locate(char* out, size_t cap);

// Starts the engine at `engine` on the lines, given as fd 3 through a pipe,
// with `name` and the exact flag, and reads its result. The engine's
// messages reach the user's standard error. Terminal signals that arrive
// meanwhile wait until the engine has given the terminal back. An engine
// stopped meanwhile is continued, after this job has stopped where a shell
// can take it back.
EngineRun engine_choose(const Context* cx, const char* engine, const Line* lines, size_t count, const char* name,
                        int exact);

#endif
