#include "shell/glue.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "shell/string_file.h"

namespace {

std::string expanded(const ShellGlue* g, const char* text, const char* path,
                     const char* cmd = GLUE_DEFAULT_COMMAND, int jump = 0) {
  StringFile f;
  glue_expand(f.get(), g, text, path, cmd, jump);
  std::string s;
  EXPECT_TRUE(f.finish(&s));
  return s;
}

// The program's path goes into the glue as a word the shell reads back as
// it, whatever bytes it holds.
TEST(Glue, PathQuotedForEachShell) {
  struct Case {
    const ShellGlue* glue;
    const char* path;
    const char* want;
  } cases[] = {
      {&kBashGlue, "/usr/bin/vorlix", "x '/usr/bin/vorlix' y"},
      {&kBashGlue, "/o'k/$HOME `x`", "x '/o'\\''k/$HOME `x`' y"},
      {&kZshGlue, "/a b", "x '/a b' y"},
      {&kFishGlue, "/o'k\\", "x '/o\\'k\\\\' y"},
      {&kFishGlue, "/opt/v.2/vorlix", "x '/opt/v.2/vorlix' y"},
      // As fish_indent writes it.
      {&kFishGlue, "/usr/local/bin/vor_lix-2", "x /usr/local/bin/vor_lix-2 y"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, expanded(c.glue, "x @VORLIX@ y", c.path)) << c.path;
}

// The function's name goes where the glue names it, and into the start-up
// line as init's option unless it is the default; an @ of the shell's own
// (${words[@]}) stays.
TEST(Glue, CommandNameInItsSlots) {
  const char* text = "@CMD@() { ${w[@]}; }; init bash@CMD_OPTION@ @";
  EXPECT_EQ("j() { ${w[@]}; }; init bash --cmd j @", expanded(&kBashGlue, text, "/v", "j"));
  EXPECT_EQ("vorlix() { ${w[@]}; }; init bash @", expanded(&kBashGlue, text, "/v"));
}

// --jump: the function asks the program to jump, init's option says so,
// and the jump part (the function that always opens the list) is printed;
// without it, none of them.
TEST(Glue, JumpInItsSlotsAndPart) {
  const char* text =
      "@CMD@() { p --from-glue=bash@JUMP@; }\n\n"
      "# --- jump part ---\n@CMD@i() { \\@CMD@ --always-list; }\n# --- end of part ---\n"
      "init bash@CMD_OPTION@\n";
  EXPECT_EQ("z() { p --from-glue=bash --jump; }\n\n"
            "# --- jump part ---\nzi() { \\z --always-list; }\n# --- end of part ---\n"
            "init bash --jump --cmd z\n",
            expanded(&kBashGlue, text, "/v", "z", 1));
  EXPECT_EQ("vorlix() { p --from-glue=bash; }\ninit bash\n", expanded(&kBashGlue, text, "/v"));
}

}  // namespace
