#include "tool/lookup.h"

#include <string.h>

#include <gtest/gtest.h>

TEST(Lookup, EngineNameFromWhatWasTyped) {
  struct Case {
    const char* typed;
    const char* engine;
  } cases[] = {
      {"proj/", "proj"},           // as tab completion writes a directory
      {"proj///", "proj"},
      {"src/lib", "src\\lib"},     // only the last part will count
      {"/", "\\"},
      {"a\\b", "a\\b"},
      {"*", "*"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.engine, lookup_engine_name(c.typed)) << c.typed;
  }
}
