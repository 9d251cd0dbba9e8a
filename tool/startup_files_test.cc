#include "tool/startup_files.h"

#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

namespace {

// A copy of the result that outlives the heap buffer. It leaves out own_line, so tests that check
// that field call startup_edit themselves.
struct Edited {
  std::string bytes;
  int marked, stood_in, remove;
};

Edited edit(const std::string& data, const char* line, int existed = 1, int strict = 1) {
  StartupEdit in = {data.data(), data.size(), existed, strict, line, line ? strlen(line) : 0};
  StartupResult r = startup_edit(&in);
  return Edited{r.out, r.marked, r.stood_in, r.remove};
}

// A line of the user's own that loads the glue, as the README gives it:
// /init adds no second one, /clear leaves it (it is the user's).
TEST(StartupFile, TheUsersOwnLoadingLineIsFoundAndLeft) {
  const char* line = "load it  # added by vorlix /init";
  struct Case {
    std::string before;
    int own_line;  // 0: no line of the user's loads the glue
  } cases[] = {
      {"a\neval \"$(vorlix init bash)\"\n", 2},
      {"  eval \"$(/usr/bin/vorlix init zsh --cmd j)\"  # jumps\n", 1},
      {"[ -x /usr/bin/vorlix ] && eval \"$(/usr/bin/vorlix init bash)\"\n", 1},
      {"a\nb\n. /usr/share/vorlix/vorlix.bash\n", 3},
      {"source ~/.local/share/vorlix/vorlix.zsh", 1},
      {"if test -x /usr/bin/vorlix; then . '/usr/share/vorlix/vorlix.sh'; fi\n", 1},
      {"vorlix init fish | source\n", 1},
      // The line /init writes, its comment taken off: the program quoted.
      {"if [ -x '/usr/bin/vorlix' ]; then eval \"$('/usr/bin/vorlix' init bash)\"; fi\n", 1},
      {"if (has-external vorlix) { eval ('/usr/bin/vorlix' init elvish | slurp) }\n", 1},
      {"# eval \"$(vorlix init bash)\"\n", 0},
      {"alias j=vorlix\necho vorlix init bash\n", 0},
      {"cat /usr/share/vorlix/vorlix.bash\n", 0},
  };
  for (const Case& c : cases) {
    Edited added = edit(c.before, line), cleared = edit(c.before, NULL);
    if (c.own_line) {
      EXPECT_EQ(c.before, added.bytes) << c.before;
    } else {
      EXPECT_NE(std::string::npos, added.bytes.find(line)) << c.before;
    }
    EXPECT_EQ(c.before, cleared.bytes) << c.before;
    StartupEdit in = {c.before.data(), c.before.size(), 1, 1, NULL, 0};
    EXPECT_EQ(c.own_line, startup_edit(&in).own_line) << c.before;
  }
  // Found where /clear leaves it, after the marked line above it has gone.
  StartupEdit in = {nullptr, 0, 1, 1, NULL, 0};
  std::string both = std::string(line) + "\neval \"$(vorlix init bash)\"\n";
  in.data = both.data(), in.len = both.size();
  StartupResult r = startup_edit(&in);
  EXPECT_EQ("eval \"$(vorlix init bash)\"\n", r.out);
  EXPECT_EQ(1, r.own_line);
}

TEST(StartupFile, OneMarkedLineInTheRightPlace) {
  const char* line = "load it  # added by vorlix /init";
  const std::string old_line = "[ -r '/x/vorlix.sh' ] && . '/x/vorlix.sh'  # added by vorlix /init\n";
  struct Case {
    const char* what;
    std::string before;
    const char* line;  // NULL: take it out
    std::string after;
    int marked;
  } cases[] = {
      {"a new file", "", line, std::string(line) + "\n", 0},
      {"appended", "alias ll='ls -l'\n", line, "alias ll='ls -l'\n" + std::string(line) + "\n", 0},
      {"a file without a final line end gets one first, noted", "export A=1", line,
       "export A=1\nload it  # added by vorlix /init" STARTUP_NOTE_LINE_END "\n", 0},
      {"the old script's line is replaced where it stands", "a\n" + old_line + "b\n", line,
       "a\n" + std::string(line) + "\nb\n", 1},
      {"twice is once", "a\n" + std::string(line) + "\n", line, "a\n" + std::string(line) + "\n", 1},
      {"extra marked lines go", old_line + "a\n" + old_line, line, std::string(line) + "\na\n", 2},
      {"cleared, the rest byte for byte", "a\n" + old_line + "b", NULL, "a\nb", 1},
      {"a marked last line without its end", "a\n" + old_line.substr(0, old_line.size() - 1), NULL,
       "a\n", 1},
      {"nothing to clear", "a\nb", NULL, "a\nb", 0},
  };
  for (const Case& c : cases) {
    Edited e = edit(c.before, c.line);
    EXPECT_EQ(c.after, e.bytes) << c.what;
    EXPECT_EQ(c.marked, e.marked) << c.what;
  }
}

// /init then /clear gives back the bytes /init found, and no file where
// there was none.
TEST(StartupFile, ClearUndoesInit) {
  const char* line = "load it  # added by vorlix /init";
  struct Case {
    const char* what;
    std::string before;
    int existed;
  } cases[] = {
      {"no final line end", "export A=1", 1},
      {"a final line end", "export A=1\n", 1},
      {"an empty file stays", "", 1},
  };
  for (const Case& c : cases) {
    Edited init = edit(c.before, line, c.existed);
    Edited again = edit(init.bytes, line);
    EXPECT_EQ(init.bytes, again.bytes) << c.what << ": notes are kept";
    Edited clear = edit(again.bytes, NULL);
    EXPECT_EQ(c.before, clear.bytes) << c.what;
    EXPECT_EQ(0, clear.remove) << c.what;
  }
  Edited made = edit("", line, 0);
  EXPECT_EQ("load it  # added by vorlix /init" STARTUP_NOTE_MADE "\n", made.bytes);
  EXPECT_EQ(1, edit(made.bytes, NULL).remove);
  Edited added_to = edit(made.bytes + "alias l=ls\n", NULL);
  EXPECT_EQ("alias l=ls\n", added_to.bytes);
  EXPECT_EQ(0, added_to.remove) << "what the user added since keeps the file";
  // Lines added after it since: the line end /init added stays theirs.
  EXPECT_EQ("a\nb\n", edit("a\nload it  # added by vorlix /init" STARTUP_NOTE_LINE_END "\nb\n", NULL).bytes);
  // The notes as /init wrote them before, a comment of their own, are read
  // as the notes; /init writes them anew in the marker's comment.
  EXPECT_EQ("export A=1", edit("export A=1\nload it  " STARTUP_OLD_NOTE_LINE_END "# added by vorlix /init\n", NULL).bytes);
  EXPECT_EQ(1, edit("load it  " STARTUP_OLD_NOTE_MADE "# added by vorlix /init\n", NULL).remove);
  EXPECT_EQ("load it  # added by vorlix /init" STARTUP_NOTE_MADE "\n",
            edit("load it  " STARTUP_OLD_NOTE_MADE "# added by vorlix /init\n", line).bytes);
}

// bash stops reading a file at `then fi`: a line that is all its block
// holds stays as `:`; elsewhere it goes.
TEST(StartupFile, ClearKeepsBlocksWhole) {
  // The two leading blanks matter: the `:` that stands in keeps the indentation of the line it
  // replaces.
  const std::string l = "  [ -x /v ] && eval \"$(/v init bash)\"  # added by vorlix /init\n";
  struct Case {
    const char* what;
    std::string before, after;
    int stood_in;
  } cases[] = {
      {"alone in an if", "if [ -t 0 ]; then\n" + l + "fi\n", "if [ -t 0 ]; then\n  :\nfi\n", 1},
      {"alone, comments and blank lines around", "if x; then  # tty\n\n" + l + "  # end\nfi\n",
       "if x; then  # tty\n\n  :\n  # end\nfi\n", 1},
      {"alone before else", "if x; then\n" + l + "else\n  y\nfi\n", "if x; then\n  :\nelse\n  y\nfi\n", 1},
      {"alone in a function", "f() {\n" + l + "}\n", "f() {\n  :\n}\n", 1},
      {"alone in a loop", "for a in 1; do\n" + l + "done\n", "for a in 1; do\n  :\ndone\n", 1},
      {"after a dangling &&", "[ -t 0 ] &&\n" + l + "b\n", "[ -t 0 ] &&\n  :\nb\n", 1},
      {"with company in the block", "if x; then\n  a\n" + l + "fi\n", "if x; then\n  a\nfi\n", 0},
      {"first of a block with more", "if x; then\n" + l + "  a\nfi\n", "if x; then\n  a\nfi\n", 0},
      {"a word merely ending in then", "echo athen\n" + l + "fi\n", "echo athen\nfi\n", 0},
  };
  // A line is replaced by `:` when the last code before it opens a block and the next unmarked
  // code closes one, or none follows. After && it stays whatever follows, or `b` would become the
  // command that && guards. "athen" opens nothing, since `then` must follow a blank or `;` or be
  // the whole code.
  for (const Case& c : cases) {
    Edited e = edit(c.before, NULL);
    EXPECT_EQ(c.after, e.bytes) << c.what;
    EXPECT_EQ(c.stood_in, e.stood_in) << c.what;
  }
  // fish takes an empty block.
  EXPECT_EQ("if x\nend\n", edit("if x\n" + l + "end\n", NULL, 1, 0).bytes);
}

}  // namespace
