/*
 * Checks the paths made from the environment, over a table of settings and at the exact length
 * limit, and those made from the index's path. The tests that depend on the environment set all
 * four variables with env_set and put the caller's values back with env_restore. The two must
 * alternate on one Env, as a second env_set would overwrite the saved values.
 */
#include "index/paths.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "sys/path.h"

namespace {

// Slot i here is slot i in Env and in the arrays given to env_set, so the order must stay the same
// in all of them.
const char* const kVars[] = {"VORLIX_INDEX", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"};

// Sets the variables a case names (NULL: unset) and puts the old ones back.
struct Env {
  std::string saved[4];
  bool had[4];
};

void env_set(Env* env, const char* const values[4]) {
  for (int i = 0; i < 4; i++) {
    const char* old = getenv(kVars[i]);
    env->had[i] = old != NULL;
    // Copied, as a later setenv or unsetenv may invalidate getenv's pointer; `had` tells an unset
    // variable from an empty one.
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
    std::string index = index_file_path();
    std::string config = config_file_path("init");
    env_restore(&env);
    // NULL in the table stands for the empty string returned when no path can be named.
    EXPECT_EQ(c.index ? c.index : "", index) << c.what;
    EXPECT_EQ(c.config ? c.config : "", config) << c.what;
  }
}

TEST(Paths, LongerThanAPathIsRefused) {
  std::string fits(SYS_PATH_MAX - 1, 'd'), over(SYS_PATH_MAX, 'd');
  fits[0] = over[0] = '/';
  const char* vars[4] = {fits.c_str(), NULL, NULL, "/home/u"};
  Env env;
  env_set(&env, vars);
  EXPECT_EQ(fits, index_file_path());
  env_restore(&env);
  // HOME is still usable here, so the empty result shows that an overlong VORLIX_INDEX does not
  // fall back to it.
  vars[0] = over.c_str();
  env_set(&env, vars);
  EXPECT_EQ("", index_file_path());
  env_restore(&env);
  // sizeof counts the closing NUL, 13 in all, so the base and the 12 characters added make
  // SYS_PATH_MAX - 1, the longest that fits; the one more in "inits" is refused.
  std::string base(SYS_PATH_MAX - sizeof "/vorlix/init", 'c');
  base[0] = '/';
  const char* config_vars[4] = {NULL, NULL, base.c_str(), NULL};
  env_set(&env, config_vars);
  EXPECT_EQ(base + "/vorlix/init", config_file_path("init"));
  EXPECT_EQ("", config_file_path("inits"));
  env_restore(&env);
}

TEST(Paths, VisitsAndUsesBesideTheIndex) {
  EXPECT_EQ("/d/vorlix/index.visits", visits_file_path("/d/vorlix/index"));
  EXPECT_EQ("/d/vorlix/index.uses", uses_file_path("/d/vorlix/index"));
  // sizeof is 6 with the NUL, so adding ".uses" gives SYS_PATH_MAX - 1 and fits, while the 7
  // characters of ".visits" give SYS_PATH_MAX + 1.
  std::string index(SYS_PATH_MAX - sizeof ".uses", 'i');
  EXPECT_EQ(index + ".uses", uses_file_path(index));
  EXPECT_EQ("", visits_file_path(index));
}

}  // namespace
