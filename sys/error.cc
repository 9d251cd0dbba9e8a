#include "sys/error.h"

#include <string.h>

#include <mutex>
#include <set>

int sys_fail(SysError* err, int code, const char* step) { return sys_fail_why(err, code, step, nullptr); }

int sys_fail_why(SysError* err, int code, const char* step, const char* why) {
  if (err) {
    err->code = code;
    err->step = step;
    err->why = why;
  }
  return 0;
}

int sys_fail_composed(SysError* err, int code, std::string step, const char* why) {
  if (!err) return 0;
  static std::mutex guard;
  static std::set<std::string> kept;  // its nodes never move
  std::lock_guard<std::mutex> hold(guard);
  return sys_fail_why(err, code, kept.insert(std::move(step)).first->c_str(), why);
}

const char* sys_error_text(const SysError* err) { return err->why ? err->why : strerror(err->code); }
