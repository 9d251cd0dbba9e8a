/*
 * Turns a text such as "native-mono:4321" into three display flags: one of four known words must
 * be followed by exactly the parent's pid, and any other value, or none, leaves the flags at zero.
 */
#include "app/engine_face.h"

#include <string.h>

const char kEngineFaceVariable[] = "VORLIX_ENGINE_FACE";

// A whole decimal number without sign or spaces, up to what a pid can be.
static int pid_is(const char* digits, long parent) {
  long n = 0;
  int count = 0;
  for (const char* p = digits; *p; p++, count++) {
    // An eleventh digit is refused before it is added, so n stops at 9999999999.
    if (*p < '0' || *p > '9' || count >= 10) return 0;
    n = n * 10 + (*p - '0');
  }
  return count > 0 && digits[0] != '0' && n == parent;
}

EngineFace engine_face_from(const char* value, long parent) {
  EngineFace engine = {0, 0, 0};
  if (!value) return engine;
  static const struct {
    const char* word;
    EngineFace face;
  } kFaces[] = {{"native:", {1, 0, 0}},
                {"native-mono:", {1, 1, 0}},
                {"native-list:", {1, 0, 1}},
                {"native-mono-list:", {1, 1, 1}}};
  for (const auto& f : kFaces) {
    size_t n = strlen(f.word);
    // The colon is part of the word, so "native-list:7" cannot match "native:" and the order of
    // the table does not matter.
    if (strncmp(value, f.word, n) == 0 && pid_is(value + n, parent)) return f.face;
  }
  return engine;
}
