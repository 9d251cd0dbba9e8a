/*
 * Runs last_component_start over a table of texts under both separators, then once with a length
 * that stops short of the separator.
 */
#include "match/text/last_component.h"

#include <string.h>

#include <gtest/gtest.h>

TEST(LastComponent, AfterTheLastSeparatorOnly) {
  struct Case {
    const char* text;
    char separator;
    // The text's own length when the separator comes last, leaving an empty component: `C:\` gives
    // 2 + 1 = 3.
    size_t start;
  } cases[] = {
      {"C:\\OS2\\dll", '\\', 7}, {"C:\\", '\\', 3},       {"C:", '\\', 0},
      {"work/src", '\\', 0},     {"work/src", '/', 5},    {"\\", '\\', 1},
      {"", '\\', 0},             {"a\\b/c", '/', 4},      {"/home/u/", '/', 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.start, last_component_start(c.text, strlen(c.text), c.separator)) << c.text;
  // Only the bytes given count: a separator past them is not seen.
  EXPECT_EQ(0u, last_component_start("ab\\c", 2, '\\'));
}
