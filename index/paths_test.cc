/*
 * Checks the path functions against a table of environments and against buffers too small for the
 * result. The environment belongs to the whole process, so tests that depend on it swap in their
 * own values with env_set, call the functions and then put the old values back with env_restore.
 * The visits test needs no swap, as that path comes from its argument alone.
 */
#include "index/paths.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

namespace {

// The order matters: values, saved, had and a Case's vars are all matched to these names by index.
const char* const kVars[] = {"VORLIX_INDEX", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"};

// Sets the variables a case names (NULL: unset) and puts the old ones back.
struct Env {
  std::string saved[4];
  // Tells an unset variable from one set to the empty string, as saved is empty for both.
  bool had[4];
};

void env_set(Env* env, const char* const values[4]) {
  for (int i = 0; i < 4; i++) {
    const char* old = getenv(kVars[i]);
    env->had[i] = old != NULL;
    // Copied before the setenv below, which may invalidate the pointer from getenv.
    env->saved[i] = old ? old : "";
    if (values[i])
      setenv(kVars[i], values[i], 1);
    else
      unsetenv(kVars[i]);
  }
}

void env_restore(const Env* env) {
  for (int i = 0; i < 4; i++) {
    if (env->had[i])
      setenv(kVars[i], env->saved[i].c_str(), 1);
    else
      unsetenv(kVars[i]);
  }
}

struct Case {
  const char* what;
  const char* vars[4];  // VORLIX_INDEX, XDG_DATA_HOME, XDG_CONFIG_HOME, HOME
  const char* index;    // NULL: cannot be named
  const char* config;
};

TEST(Paths, FromTheEnvironment) {
  Case cases[] = {
      {"home only", {NULL, NULL, NULL, "/home/u"}, "/home/u/.local/share/vorlix/index",
       "/home/u/.config/vorlix/init"},
      {"own variable wins", {"/x/idx", "/d", "/c", "/home/u"}, "/x/idx", "/c/vorlix/init"},
      {"own variable may be relative", {"idx", NULL, NULL, "/home/u"}, "idx",
       "/home/u/.config/vorlix/init"},
      {"empty own variable ignored", {"", NULL, NULL, "/home/u"}, "/home/u/.local/share/vorlix/index",
       "/home/u/.config/vorlix/init"},
      {"XDG dirs used", {NULL, "/d", "/c", "/home/u"}, "/d/vorlix/index", "/c/vorlix/init"},
      {"relative XDG dirs ignored", {NULL, "d", "c", "/home/u"}, "/home/u/.local/share/vorlix/index",
       "/home/u/.config/vorlix/init"},
      {"empty XDG dirs ignored", {NULL, "", "", "/home/u"}, "/home/u/.local/share/vorlix/index",
       "/home/u/.config/vorlix/init"},
      {"trailing slashes dropped", {NULL, "/d/", NULL, "/home/u/"}, "/d/vorlix/index",
       "/home/u/.config/vorlix/init"},
      {"XDG needs no HOME", {NULL, "/d", "/c", NULL}, "/d/vorlix/index", "/c/vorlix/init"},
      {"no HOME", {NULL, NULL, NULL, NULL}, NULL, NULL},
      {"empty HOME", {NULL, NULL, NULL, ""}, NULL, NULL},
      // It would name another file in every directory a command runs in.
      {"relative HOME", {NULL, NULL, NULL, "home/u"}, NULL, NULL},
      {"root as HOME", {NULL, NULL, NULL, "/"}, "/.local/share/vorlix/index", "/.config/vorlix/init"},
  };
  for (const Case& c : cases) {
    Env env;
    env_set(&env, c.vars);
    char index[4096], config[4096];
    int got_index = index_file_path(index, sizeof index);
    int got_config = config_file_path("init", config, sizeof config);
    // The results are in local buffers by now, so the environment goes back before the checks.
    env_restore(&env);
    EXPECT_EQ(c.index != NULL, got_index) << c.what;
    // Compared only after a success, as a failed call promises nothing about the buffer.
    if (c.index && got_index) {
      EXPECT_STREQ(c.index, index) << c.what;
    }
    EXPECT_EQ(c.config != NULL, got_config) << c.what;
    if (c.config && got_config) {
      EXPECT_STREQ(c.config, config) << c.what;
    }
  }
}

TEST(Paths, TooSmallABufferIsRefused) {
  const char* vars[4] = {NULL, NULL, NULL, "/home/u"};
  Env env;
  env_set(&env, vars);
  const char* full = "/home/u/.local/share/vorlix/index";
  char out[64];
  // The path has 33 characters: a buffer of 33 leaves no room for the NUL, while 34 is just
  // enough.
  EXPECT_EQ(0, index_file_path(out, strlen(full)));
  EXPECT_EQ(1, index_file_path(out, strlen(full) + 1));
  // "vorlix/init" has 11 characters and fits the inner buffer, so this refusal comes from
  // xdg_path.
  EXPECT_EQ(0, config_file_path("init", out, 10));
  env_restore(&env);
}

TEST(Paths, VisitsBesideTheIndex) {
  char out[64];
  ASSERT_EQ(1, visits_file_path("/d/vorlix/index", out, sizeof out));
  EXPECT_STREQ("/d/vorlix/index.visits", out);
  // Here w and cap are both 22, so the NUL does not fit.
  EXPECT_EQ(0, visits_file_path("/d/vorlix/index", out, strlen("/d/vorlix/index.visits")));
}

}  // namespace
