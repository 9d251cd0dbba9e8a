// The engine, vorlixcmp, run as a child to choose among lines.
#ifndef VORLIX_TOOL_ENGINE_H
#define VORLIX_TOOL_ENGINE_H

#include <signal.h>
#include <stddef.h>
#include <sys/types.h>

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

// The same in steps, so that the engine starts while the lines are still
// being checked (its start is much of what the list costs before it
// opens): engine_start, engine_send as lines become known, then
// engine_finish, or engine_abandon when there turns out to be no choice to
// make. From start to finish the terminal signals wait as engine_choose
// says. The destructor abandons an engine not finished.
struct EngineSession {
  EngineSession() = default;
  ~EngineSession();
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  int begun = 0;    // signals and pipes set up: finish or abandon undoes them
  int started = 0;  // the engine runs
  int no_dev_fd = 0;
  int list_fd = -1, result_fd = -1;
  pid_t pid = -1;
  int start_error = 0;
  const char* engine = nullptr;
  struct sigaction old_pipe;
  sigset_t old_mask;
};

// 0 when the engine cannot be handed a list (engine_finish says why).
int engine_start(EngineSession* s, const Context* cx, const char* engine, const char* name, int exact);
// Hands the engine more lines; they are offered in the order sent.
void engine_send(EngineSession* s, const Line* lines, size_t count);
// Ends the list and waits for the answer; `lines` are all that were sent.
EngineRun engine_finish(EngineSession* s, const Context* cx, const Line* lines, size_t count, const char* name,
                        int exact);
// Ends an engine that has not been given its whole list, before it has
// touched the terminal, and waits for it.
void engine_abandon(EngineSession* s);

#endif
