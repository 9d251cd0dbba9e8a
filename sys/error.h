// How the plumbing says that something failed. Every function of sys/, and
// those of the rooms above that pass its failures on, returns 1 or 0 and
// fills a SysError on the way down: no result hides in errno or in fields
// of its own.
#ifndef VORLIX_SYS_ERROR_H
#define VORLIX_SYS_ERROR_H

#include <string>

struct SysError {
  int code;          // the errno value of the failure; 0 while nothing failed
  const char* step;  // what failed, as a message puts it: "cannot read", "cannot lock", ...
  // What is wrong, where the errno value's text would not say it ("it is
  // a FIFO, not a file of ours"); NULL for that text.
  const char* why = nullptr;
};

// Notes a failure in *err (NULL: the caller does not ask why) and returns
// 0, so that a step ends with `return sys_fail(err, errno, "cannot read");`.
int sys_fail(SysError* err, int code, const char* step);
// The same with `why` in place of the errno value's text.
int sys_fail_why(SysError* err, int code, const char* step, const char* why);

// The same with a step composed at run time (naming a file). Its text is
// kept for the life of the process, so that every copy of the error, on
// any thread, points at living text; a process meets few such steps.
int sys_fail_composed(SysError* err, int code, std::string step, const char* why);

// What a message says the failure was: `why`, else the errno value's text.
const char* sys_error_text(const SysError* err);

#endif
