/*
 * Runs engine_face_from over a table of values with the parent's pid fixed at 4321, so a row
 * expects flags only where a known word is followed by exactly that number.
 */
#include "app/engine_face.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineFace, OnlyTheParentsOwnRequestCounts) {
  struct Case {
    const char* value;
    // The default lets rows that expect no list flag give three values instead of four.
    int native, monochrome, always_list = 0;
  } cases[] = {
      {NULL, 0, 0},           {"native:4321", 1, 0},   {"native-mono:4321", 1, 1},
      {"native", 0, 0},       {"native:", 0, 0},       {"native:1234", 0, 0},
      {"native:43210", 0, 0}, {"native:04321", 0, 0},  {"native:+4321", 0, 0},
      {"native:4321 ", 0, 0}, {"Native:4321", 0, 0},   {"mono:4321", 0, 0},
      {"native:99999999994321", 0, 0}, {"", 0, 0},
      {"native-list:4321", 1, 0, 1}, {"native-mono-list:4321", 1, 1, 1},
      {"native-list:1234", 0, 0, 0}, {"list:4321", 0, 0, 0},
  };
  for (const Case& c : cases) {
    EngineFace f = engine_face_from(c.value, 4321);
    // The value goes into the message because all rows share these checks, and a failure must tell
    // which row it was.
    EXPECT_EQ(c.native, f.native) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(c.monochrome, f.monochrome) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(c.always_list, f.always_list) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
