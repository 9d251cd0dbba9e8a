#include "sys/error.h"

#include <string.h>

int sys_fail(SysError* err, int code, const char* step) { return sys_fail_why(err, code, step, nullptr); }

int sys_fail_why(SysError* err, int code, const char* step, const char* why) {
  if (err) {
    err->code = code;
    err->step = step;
    err->why = why;
  }
  return 0;
}

const char* sys_error_text(const SysError* err) { return err->why ? err->why : strerror(err->code); }
