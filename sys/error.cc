/*
 * Records a failure for the caller; the step's pointer is kept, not its text, so it must outlive
 * err.
 */
#include "sys/error.h"

int sys_fail(SysError* err, int code, const char* step) {
  if (err) {
    err->code = code;
    err->step = step;
  }
  return 0;
}
