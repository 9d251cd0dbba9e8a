// This process and its children: where its program is, how many CPUs it
// may run on, starting a program and waiting for it, ending by a signal.
#ifndef VORLIX_SYS_PROCESS_H
#define VORLIX_SYS_PROCESS_H

#include <stddef.h>
#include <sys/types.h>

#include <string>

#include "sys/error.h"

// Keeps the name the program was started by (argv[0]) for self_path.
void self_path_note(const char* argv0);

// The real absolute path of this program's executable: the kernel's word
// for it where /proc is mounted, else the name it was started by, through
// PATH when it holds no slash, as the shell found it. Empty when unknown.
std::string self_path();

// 1 when `path` is a regular file this process may execute.
int is_program_file(const char* path);

// The first absolute entry of PATH that holds a program named `name`, as
// that entry names it. Empty when none does.
std::string on_path(const char* name);

// The CPUs this process may run on (taskset counts), at least 1.
int usable_cpus(void);

// A descriptor of ours the child gets as another number.
struct SpawnFd {
  int from, to;
};

// Starts the program at `path` with `argv` and `envp` (NULL: ours), the
// descriptors moved in the order given. With `reset_signals`, the child
// starts with every signal at its default and none blocked, whatever this
// process ignores or blocks.
int process_spawn(pid_t* pid, const char* path, char* const argv[], char* const envp[], const SpawnFd* fds,
                  int fd_count, int reset_signals, SysError* err);

// What a child writes on a pipe of ours, read while waiting for it.
struct ChildOutput {
  char* buf;
  size_t cap;
  size_t len;  // what was kept; bytes past `cap` are read and dropped
  int ended;   // the pipe reached its end
};

// Reads the child's pipe `fd` into `out` while waiting for the child to end
// or stop, whichever comes first, through interruptions; *wait_status as
// waitpid with WUNTRACED gives it. Once the child has ended, the pipe is
// read to its end. Returns 2, the child still running, as soon as
// `wake_fd` (-1: none) can be read. Call again after a stop or a wake to go
// on waiting.
int process_watch(pid_t pid, int fd, int wake_fd, ChildOutput* out, int* wait_status, SysError* err);

// Ends the process by `sig` as if it had never been caught or blocked.
void end_by_signal(int sig) __attribute__((noreturn));

#endif
