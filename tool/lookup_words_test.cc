#include "tool/lookup_words.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

typedef std::vector<std::string> Words;

TEST(LookupWords, ANameWithSlashesBecomesWords) {
  struct Case {
    Words words;
    const char* name;
    Words want_words;
    const char* want_name;
  } cases[] = {
      {{}, "src", {}, "src"},
      {{"alpha"}, "src", {"alpha"}, "src"},
      {{}, "alpha/src", {"alpha"}, "src"},
      {{"x"}, "alpha/beta/src", {"x", "alpha", "beta"}, "src"},
      {{}, "proj/", {}, "proj"},                 // as tab completion writes a directory
      {{}, "a//b/", {"a"}, "b"},
      {{}, "./alpha/../src", {"alpha"}, "src"},  // . and .. name nothing to look for
      {{}, "/", {}, "/"},                        // no component: left as it is
      {{"w/v"}, "src", {"w/v"}, "src"},          // a word keeps its slashes
  };
  for (const Case& c : cases) {
    std::vector<const char*> in;
    for (const std::string& w : c.words) in.push_back(w.c_str());
    LookupWords q(in.data(), in.size(), c.name);
    Words got(q.words.begin(), q.words.end());
    EXPECT_EQ(c.want_words, got) << c.name;
    EXPECT_STREQ(c.want_name, q.name) << c.name;
  }
}

}  // namespace
