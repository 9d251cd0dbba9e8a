// Runs the built vorlix program as the shell glue and users do, with a
// private home, and compares its streams, the destination it hands back on
// fd 3, its exit status and the files it leaves, byte for byte.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index/names_sidecar.h"
#include "tests/scratch_dir.h"

namespace {

struct Outcome {
  int status;  // exit status, or 128 + signal
  std::string out, err, fd3;
};

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ToolSandbox : public ::testing::Test {
 protected:
  std::string dir, home, index, program;
  std::string stdout_to;  // where standard output goes when not to a file of its own ("/dev/full")

  void SetUp() override {
    dir = scratch_dir_make("tool");
    ASSERT_NE("", dir);
    home = dir + "/home";
    mkdir(home.c_str(), 0700);
    index = dir + "/index";
    program = VORLIX_PATH;
  }
  void TearDown() override { scratch_dir_remove(dir); }

  std::string mkdirs(const std::string& rel) {
    std::string cmd = "mkdir -p '" + dir + "/" + rel + "'";
    EXPECT_EQ(0, system(cmd.c_str()));
    return dir + "/" + rel;
  }
  static std::string line_of(const std::string& path) {
    std::string l = path;
    for (char& c : l)
      if (c == '/') c = '\\';
    return l;
  }

  // Runs the program with a clean environment: HOME, PATH, VORLIX_INDEX
  // and `extra` ("NAME=value", ahead of those, so that it overrides them),
  // from `cwd`, without a terminal.
  Outcome run(const std::vector<std::string>& args, const std::vector<std::string>& extra = {},
              const std::string& cwd = "", const std::string& prog = "") {
    std::string out = dir + "/.out", err = dir + "/.err", fd3 = dir + "/.fd3";
    std::vector<std::string> env = extra;
    for (const std::string& e : {"HOME=" + home, std::string("PATH=/usr/bin:/bin"),
                                 "VORLIX_INDEX=" + index, std::string("LC_ALL=C")})
      env.push_back(e);
    std::string exe = prog.empty() ? program : prog;
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
      int in = open("/dev/null", O_RDONLY);
      int o = open(stdout_to.empty() ? out.c_str() : stdout_to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int t = open(fd3.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(in, 0), dup2(o, 1), dup2(e, 2), dup2(t, 3);
      std::vector<char*> argv = {(char*)exe.c_str()};
      for (const std::string& a : args) argv.push_back((char*)a.c_str());
      argv.push_back(nullptr);
      std::vector<char*> envp;
      for (const std::string& v : env) envp.push_back((char*)v.c_str());
      envp.push_back(nullptr);
      execve(exe.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    int ws = 0;
    waitpid(pid, &ws, 0);
    int status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    return Outcome{status, stdout_to.empty() ? slurp(out) : "", slurp(err), slurp(fd3)};
  }

  // A copy of the program with a stand-in engine beside it.
  std::string with_engine(const std::string& script) {
    std::string bin = dir + "/bin";
    mkdir(bin.c_str(), 0700);
    std::string copy = bin + "/vorlix", engine = bin + "/vorlixcmp";
    std::string cmd = "cp '" + program + "' '" + copy + "'";
    EXPECT_EQ(0, system(cmd.c_str()));
    unlink(engine.c_str());
    if (!script.empty()) {
      spit(engine, "#!/bin/sh\n" + script);
      chmod(engine.c_str(), 0755);
    }
    return copy;
  }
};

TEST_F(ToolSandbox, UsageWordsAndErrors) {
  for (const char* word : {"help", "-h", "--help"}) {
    Outcome o = run({word});
    EXPECT_EQ(0, o.status) << word;
    EXPECT_NE(std::string::npos, o.out.find("usage: vorlix NAME [/e]")) << word;
    EXPECT_NE(std::string::npos, o.out.find("/scan")) << word;
  }
  Outcome none = run({});
  EXPECT_EQ(0, none.status);
  EXPECT_NE(std::string::npos, none.out.find("vorlix md DIR"));
  EXPECT_EQ("vorlix " VORLIX_VERSION "\n", run({"--version"}).out);
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } errors[] = {
      {{"/bogus"}, "unknown command /bogus"},
      {{"-x"}, "unknown command -x"},
      {{"a", "b", "c"}, "too many arguments"},
      {{"a", "/x"}, "only /e may follow"},
      {{"md"}, "md takes one directory"},
      {{"init", "tcsh"}, "no glue for tcsh"},
      {{"/scan", "--bogus"}, "no option --bogus"},
  };
  for (const Case& c : errors) {
    Outcome o = run(c.args);
    EXPECT_EQ(2, o.status) << c.says;
    EXPECT_NE(std::string::npos, o.err.find(c.says)) << o.err;
    EXPECT_NE(std::string::npos, o.err.find("usage:")) << c.says;
    EXPECT_EQ("", o.fd3);
  }
}

// What the program writes to standard output counts only once it is out:
// a full disk fails the run with a message.
TEST_F(ToolSandbox, OutputThatCannotBeWrittenFailsTheRun) {
  std::string doc = mkdirs("w/doc");
  spit(index, line_of(doc) + "\n");
  stdout_to = "/dev/full";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--version"}, {"--help"}, {}, {"/list", "doc"}, {"--complete", "do"}}) {
    Outcome o = run(args);
    std::string what = args.empty() ? "(no words)" : args[0];
    EXPECT_EQ(1, o.status) << what;
    EXPECT_EQ("vorlix: cannot write to standard output: No space left on device\n", o.err) << what;
  }
  stdout_to = "";
  EXPECT_EQ(0, run({"/list", "doc"}).status);
}

// Control bytes and backslashes of a path or a word never reach the
// terminal as they are: each shows as an escape.
TEST_F(ToolSandbox, MessagesShowControlBytesEscaped) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"md", dir + "/a\x1b[2Jb/c"}, "vorlix: cannot make " + dir + "/a\\x1b[2Jb/c: No such file or directory\n"},
      {{"md", dir + "/n\nl\\b\x7f/c"}, "vorlix: cannot make " + dir + "/n\\nl\\\\b\\x7f/c: No such file or directory\n"},
      {{"/scan", "--\x1b]0;title\x07"}, "vorlix: /scan has no option --\\x1b]0;title\\x07\n"},
  };
  for (const Case& c : cases) {
    Outcome o = run(c.args);
    // The first line: the usage may follow.
    EXPECT_EQ(c.says, o.err.substr(0, o.err.find('\n') + 1)) << c.args[1];
  }
}

TEST_F(ToolSandbox, NoIndexSaysWhereItLooked) {
  Outcome o = run({"--from-glue=bash", "doc"});
  EXPECT_EQ(1, o.status);
  EXPECT_EQ("vorlix: there is no index at " + index + " yet; run 'vorlix /scan' to make one\n", o.err);
  EXPECT_EQ("", o.fd3);
}

TEST_F(ToolSandbox, OneMatchGoesThere) {
  std::string doc = mkdirs("w/Doc"), other = mkdirs("w/tools");
  spit(index, line_of(doc) + "\n" + line_of(other) + "\n");
  Outcome glue = run({"--from-glue=bash", "doc"});
  EXPECT_EQ(0, glue.status);
  EXPECT_EQ(doc + "\nvorlix-cd", glue.fd3);
  EXPECT_EQ("", glue.out);
  Outcome plain = run({"doc"});
  EXPECT_EQ(0, plain.status);
  EXPECT_EQ(doc + "\n", plain.out);
  // As tab completion writes it, and with a slash that names nothing.
  EXPECT_EQ(doc + "\nvorlix-cd", run({"--from-glue=bash", "Doc/"}).fd3);
  EXPECT_EQ(doc + "\nvorlix-cd", run({"--from-glue=bash", "nothing/here/doc"}).fd3);
  Outcome none = run({"--from-glue=bash", "zzz"});
  EXPECT_EQ(1, none.status);
  EXPECT_EQ("No directories...\n", none.err);
  EXPECT_EQ("", none.fd3);
}

TEST_F(ToolSandbox, APathIsSimplyGoneTo) {
  std::string sub = mkdirs("here/sub"), lead = mkdirs("here/-lead");
  std::string here = dir + "/here";
  spit(index, "");
  EXPECT_EQ(here + "/./sub/\nvorlix-cd", run({"--from-glue=bash", "./sub/"}, {"PWD=" + here}, here).fd3);
  EXPECT_EQ(here + "/..\nvorlix-cd", run({"--from-glue=bash", ".."}, {"PWD=" + here}, here).fd3);
  EXPECT_EQ(sub + "\nvorlix-cd", run({"--from-glue=bash", "-"}, {"OLDPWD=" + sub}, here).fd3);
  EXPECT_EQ(here + "/./-lead\nvorlix-cd", run({"--from-glue=bash", "--", "./-lead"}, {"PWD=" + here}, here).fd3);
  Outcome no_old = run({"--from-glue=bash", "-"});
  EXPECT_EQ(1, no_old.status);
  EXPECT_EQ("", no_old.fd3);
}

TEST_F(ToolSandbox, GoneDirectoriesLeaveTheIndex) {
  std::string kept = mkdirs("a/doc");
  std::string index_bytes = line_of(dir + "/gone/doc") + "\n" + line_of(kept) + "\n" + "\\other\n";
  spit(index, index_bytes);
  Outcome o = run({"--from-glue=bash", "doc"});
  EXPECT_EQ(0, o.status);
  EXPECT_EQ(kept + "\nvorlix-cd", o.fd3);
  EXPECT_EQ("vorlix: " + dir + "/gone/doc no longer exists; it is taken out of the index\n", o.err);
  EXPECT_EQ("\\other\n" + line_of(kept) + "\n", slurp(index));
}

// A FIFO where a file of ours is read, with nobody at its other end:
// refused at once, never waited on.
TEST_F(ToolSandbox, AFifoInPlaceOfAFileIsRefusedAtOnce) {
  struct Case {
    const char* what;
    std::string fifo;
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {"index, lookup", index, {"doc"}, "cannot read " + index},
      {"index, /list", index, {"/list", "doc"}, "cannot read " + index},
      {"visits, lookup", index + ".visits", {"doc"}, "cannot read " + index + ".visits"},
      {"start-up file, /clear", home + "/.bashrc", {"/clear", "bash"}, "cannot read " + home + "/.bashrc"},
  };
  for (const Case& c : cases) {
    spit(index, "\\x\\doc\n");
    unlink(c.fifo.c_str());
    ASSERT_EQ(0, mkfifo(c.fifo.c_str(), 0600)) << c.what;
    Outcome o = run(c.args);
    EXPECT_EQ(1, o.status) << c.what;
    EXPECT_NE(std::string::npos, o.err.find(c.said + ": Invalid argument")) << c.what << ": " << o.err;
    unlink(c.fifo.c_str());
  }
}

// A lock nobody lets go (a stuck process, another user's flock): after
// 10 s a writer fails and leaves the index, a lookup answers unpruned.
TEST_F(ToolSandbox, ALockHeldForEverIsGivenUp) {
  std::string kept = mkdirs("a/doc"), work = mkdirs("work");
  std::string index_bytes = line_of(dir + "/gone/doc") + "\n" + line_of(kept) + "\n";
  spit(index, index_bytes);
  int holder = open((index + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(0, flock(holder, LOCK_EX));
  std::string gave_up = "vorlix: gave up after 10 s waiting for the lock file " + index + ".lock beside " +
                        index + ": Resource temporarily unavailable; it is unchanged\n";
  Outcome md = run({"md", "new"}, {}, work);
  EXPECT_EQ(1, md.status);
  EXPECT_EQ(gave_up, md.err);
  Outcome look = run({"--from-glue=bash", "doc"});
  EXPECT_EQ(0, look.status);
  EXPECT_EQ(kept + "\nvorlix-cd", look.fd3);
  EXPECT_EQ(gave_up, look.err);
  EXPECT_EQ(index_bytes, slurp(index));
  close(holder);
}

TEST_F(ToolSandbox, TooManyAndExactAmongMany) {
  std::string item = mkdirs("x/item");
  std::string bytes;
  for (int i = 0; i < 12000; i++) bytes += "\\x\\item" + std::to_string(i) + "\n";
  bytes += line_of(item) + "\n";
  spit(index, bytes);
  Outcome many = run({"--from-glue=bash", "item"});
  EXPECT_EQ(1, many.status);
  EXPECT_EQ("vorlix: more than 10000 directories could be meant; give more of the name\n", many.err);
  Outcome all = run({"--from-glue=bash", "*"});
  EXPECT_EQ(1, all.status);
  EXPECT_NE(std::string::npos, all.err.find("the list holds at most 10000"));
  Outcome exact = run({"--from-glue=bash", "item", "/e"});
  EXPECT_EQ(0, exact.status);
  EXPECT_EQ(item + "\nvorlix-cd", exact.fd3);
  EXPECT_EQ(bytes, slurp(index));
}

// The engine is given the candidates on fd 3 and its result is taken only
// on status 1 and only when it is one of the lines sent.
TEST_F(ToolSandbox, EngineContract) {
  std::string a = mkdirs("p/doc"), b = mkdirs("q/doc");
  std::string bytes = line_of(a) + "\n" + line_of(b) + "\n\\r\\tools\n" + line_of(dir + "/gone/doc") + "\n";
  spit(index, bytes);
  std::string seen = dir + "/seen";
  struct Case {
    const char* what;
    std::string script;
    int status;
    std::string fd3;
    const char* says;
    bool index_kept;
  } cases[] = {
      {"picks the second", "printf '%s' '" + line_of(b) + "' >&2; exit 1\n", 0, b + "\nvorlix-cd", "", false},
      {"gives up", "exit 1\n", 1, "", "", false},
      {"garbage on standard error", "echo 'vorlixcmp: command not found' >&2; exit 1\n", 1, "",
       "not offered", true},
      {"a line with a line end", "printf '%s\\n' '" + line_of(b) + "' >&2; exit 1\n", 1, "",
       "not offered", true},
      {"status 0", "printf '%s' '" + line_of(b) + "' >&2; exit 0\n", 1, "", "failed (status 0)", true},
      {"crash", "kill -SEGV $$\n", 1, "", "ended by signal 11", true},
  };
  for (const Case& c : cases) {
    spit(index, bytes);
    std::string prog = with_engine("cat /dev/fd/3 >'" + seen + "'; echo \"$@\" >>'" + seen + "'\n" + c.script);
    Outcome o = run({"--from-glue=bash", "doc"}, {}, "", prog);
    EXPECT_EQ(c.status, o.status) << c.what;
    EXPECT_EQ(c.fd3, o.fd3) << c.what;
    EXPECT_NE(std::string::npos, o.err.find(c.says)) << c.what << ": " << o.err;
    EXPECT_EQ(c.index_kept, slurp(index) == bytes) << c.what;
    EXPECT_EQ(line_of(a) + "\n" + line_of(b) + "\n/dev/fd/3 doc\n", slurp(seen)) << c.what;
  }
  // A PATH of no directory: the machine may have a vorlixcmp of its own.
  Outcome missing = run({"--from-glue=bash", "doc"}, {"PATH=" + dir + "/no-such-dir"}, "", with_engine(""));
  EXPECT_EQ(1, missing.status);
  EXPECT_NE(std::string::npos, missing.err.find("vorlixcmp is neither beside vorlix nor on PATH"));
  EXPECT_EQ(bytes, slurp(index));
}

// The engine is asked for vorlix's face by a variable naming vorlix itself,
// without colour when NO_COLOR is set and not empty; a copy in the user's
// environment is replaced.
TEST_F(ToolSandbox, EngineFaceNamesItsParent) {
  mkdirs("p/doc"), mkdirs("q/doc");
  spit(index, line_of(dir + "/p/doc") + "\n" + line_of(dir + "/q/doc") + "\n");
  std::string seen = dir + "/face";
  std::string prog = with_engine("env | grep -c '^VORLIX_ENGINE_FACE=' >'" + seen +
                                 "'; echo \"$VORLIX_ENGINE_FACE\" | sed \"s/:$PPID\\$/:PARENT/\" >>'" +
                                 seen + "'; exit 1\n");
  struct Case {
    std::vector<std::string> env;
    const char* face;
  } cases[] = {
      {{}, "native:PARENT"},
      {{"NO_COLOR=1"}, "native-mono:PARENT"},
      {{"NO_COLOR="}, "native:PARENT"},
      {{"VORLIX_ENGINE_FACE=native:1"}, "native:PARENT"},
  };
  for (const Case& c : cases) {
    run({"--from-glue=bash", "doc"}, c.env, "", prog);
    EXPECT_EQ(std::string("1\n") + c.face + "\n", slurp(seen)) << (c.env.empty() ? "" : c.env[0]);
  }
}

TEST_F(ToolSandbox, InterruptedEngineEndsTheLookupBySigint) {
  mkdirs("p/doc"), mkdirs("q/doc");
  std::string bytes = line_of(dir + "/p/doc") + "\n" + line_of(dir + "/q/doc") + "\n\\gone\\doc\n";
  spit(index, bytes);
  Outcome o = run({"--from-glue=bash", "doc"}, {}, "", with_engine("kill -INT $$\n"));
  EXPECT_EQ(128 + SIGINT, o.status);
  EXPECT_EQ("", o.fd3);
  EXPECT_EQ(bytes, slurp(index));
}

TEST_F(ToolSandbox, ListInTheEngineOrder) {
  std::string x = mkdirs("a/mydoc"), y = mkdirs("b/doc"), z = mkdirs("c/docs");
  spit(index, line_of(x) + "\n" + line_of(z) + "\n" + line_of(y) + "\n\\gone\\doc\n");
  Outcome o = run({"/list", "doc"});
  EXPECT_EQ(0, o.status);
  EXPECT_EQ(y + "\n" + z + "\n" + x + "\n", o.out);
  EXPECT_EQ(1, run({"/list", "zzz"}).status);
}

TEST_F(ToolSandbox, MdAndRdKeepTheIndex) {
  std::string work = mkdirs("work");
  spit(index, "\\kept\\one\n");
  Outcome md = run({"md", "new dir"}, {}, work);
  EXPECT_EQ(0, md.status) << md.err;
  EXPECT_EQ("\\kept\\one\n" + line_of(work + "/new dir") + "\n", slurp(index));
  Outcome rd = run({"rd", "new dir"}, {}, work);
  EXPECT_EQ(0, rd.status) << rd.err;
  EXPECT_EQ("\\kept\\one\n", slurp(index));
  Outcome again = run({"md", "--", "-x"}, {}, work);
  EXPECT_EQ(0, again.status) << again.err;
  struct stat st;
  EXPECT_EQ(0, stat((work + "/-x").c_str(), &st));
  EXPECT_EQ(1, run({"rd", "no-such"}, {}, work).status);
}

TEST_F(ToolSandbox, VisitsCountAsIndexed) {
  std::string place = mkdirs("went/here");
  spit(index, "\\other\n");
  EXPECT_EQ(0, run({"--visit"}, {}, place).status);
  EXPECT_EQ(line_of(place) + "\n", slurp(index + ".visits"));
  EXPECT_EQ(place + "\nvorlix-cd", run({"--from-glue=bash", "here"}).fd3);
  // A fold takes them into the index.
  mkdirs("went/there");
  EXPECT_EQ(0, run({"md", dir + "/went/other"}).status);
  EXPECT_EQ("", slurp(index + ".visits"));
  EXPECT_NE(std::string::npos, slurp(index).find(line_of(place) + "\n"));
}

// The hook records visits before anything made the index's directory, and
// none where the index is named relative to the directory it runs in: that
// would leave a visits file in every directory the user went to.
TEST_F(ToolSandbox, VisitsWhereTheIndexIsNotYetOrRelative) {
  std::string place = mkdirs("went/here");
  std::string later = dir + "/data/vorlix/index";
  EXPECT_EQ(0, run({"--visit"}, {"VORLIX_INDEX=" + later}, place).status);
  EXPECT_EQ(line_of(place) + "\n", slurp(later + ".visits"));
  struct stat st;
  ASSERT_EQ(0, stat((dir + "/data/vorlix").c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 07777);
  EXPECT_EQ(0, run({"--visit"}, {"VORLIX_INDEX=rel.idx"}, place).status);
  EXPECT_NE(0, access((place + "/rel.idx.visits").c_str(), F_OK));
}

TEST_F(ToolSandbox, ScanKeepsWhatLiesOutside) {
  std::string t = mkdirs("tree/a/b"), h = mkdirs("tree/.hid");
  spit(index, "\\elsewhere\n" + line_of(dir + "/tree/old") + "\n" + line_of(dir + "/treetop") + "\n");
  Outcome o = run({"/scan", dir + "/tree"});
  EXPECT_EQ(0, o.status) << o.err;
  EXPECT_EQ("vorlix: 3 directories indexed\n", o.err);
  std::string want = "\\elsewhere\n" + line_of(dir + "/tree") + "\n" + line_of(dir + "/tree/a") + "\n" +
                     line_of(t) + "\n" + line_of(dir + "/treetop") + "\n";
  EXPECT_EQ(want, slurp(index));
  EXPECT_EQ("vorlix: 1 directory indexed\n", run({"/scan", t}).err);
  EXPECT_EQ(want, slurp(index));
  Outcome missing = run({"/scan", dir + "/no-such"});
  EXPECT_EQ(1, missing.status);
  EXPECT_NE(std::string::npos, missing.err.find("is not a directory; the index is unchanged"));
  EXPECT_EQ(want, slurp(index));
}

// What a user's shell gets from `vorlix init SHELL`, loaded the way the
// start-up line loads it: a function named vorlix.
TEST_F(ToolSandbox, InitGivesEachShellTheVorlixFunction) {
  std::string config = home + "/.config", data = home + "/.local/share";
  std::vector<std::string> shell_env = {"XDG_CONFIG_HOME=" + config, "XDG_DATA_HOME=" + data,
                                        "ZDOTDIR=" + home, "TERM=dumb"};
  std::string load = "'" + program + "' init ";
  struct Case {
    std::vector<std::string> argv;
    std::string script;
  } cases[] = {
      {{"bash", "--norc", "--noprofile", "-c"}, "eval \"$(" + load + "bash)\" && type -t vorlix"},
      {{"zsh", "-f", "-c"}, "eval \"$(" + load + "zsh)\" && whence -w vorlix | cut -d' ' -f2"},
      {{"fish", "--no-config", "-c"}, load + "fish | source; and functions -q vorlix; and echo function"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.argv;
    args.push_back(c.script);
    // The shell found on PATH, as a user's would be.
    Outcome o = run(args, shell_env, "", "/usr/bin/env");
    EXPECT_EQ(0, o.status) << c.argv[0] << ": " << o.err;
    EXPECT_EQ("function\n", o.out) << c.argv[0];
    EXPECT_EQ("", o.err) << c.argv[0];  // another shell's glue would not load cleanly
  }
}

TEST_F(ToolSandbox, InitAndClearEditOneLine) {
  std::string rc = home + "/.bashrc";
  spit(rc, "export A=1");  // no final line end
  chmod(rc.c_str(), 0640);
  Outcome init = run({"/init", "bash"});
  EXPECT_EQ(0, init.status) << init.err;
  EXPECT_NE(std::string::npos, init.err.find(rc + " now loads vorlix"));
  std::string line = "[ -x '" + program + "' ] && eval \"$('" + program + "' init bash)\"  # added by vorlix /init\n";
  EXPECT_EQ("export A=1\n" + line, slurp(rc));
  EXPECT_NE(std::string::npos, run({"/init", "bash"}).err.find("already loads vorlix"));
  EXPECT_EQ("export A=1\n" + line, slurp(rc));
  EXPECT_EQ(0, run({"/clear", "bash"}).status);
  EXPECT_EQ("export A=1\n", slurp(rc));
  struct stat st;
  ASSERT_EQ(0, stat(rc.c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  // The shell the glue runs in is the default.
  EXPECT_EQ(0, run({"--from-glue=zsh", "/init"}).status);
  EXPECT_NE(std::string::npos, slurp(home + "/.zshrc").find("init zsh)\"  # added by vorlix /init"));
  EXPECT_EQ(2, run({"/init"}, {"SHELL=/bin/tcsh"}).status);
}

TEST_F(ToolSandbox, CompletionWords) {
  mkdirs("a/doc"), mkdirs("b/mydocs");
  spit(index, line_of(dir + "/b/mydocs") + "\n" + line_of(dir + "/a/doc") + "\n");
  EXPECT_EQ("doc\nmydocs\n", run({"--complete", "DOC"}).out);
  EXPECT_EQ("/scan\n", run({"--complete", "/s"}).out);
  EXPECT_EQ("bash\n", run({"--complete", "init", "b"}).out);
  EXPECT_EQ("/e\n", run({"--complete", "doc", "/"}).out);
}

// After every command that writes the index, the names file beside it
// names the index as it now stands, and a lookup through it lists what a
// lookup of the whole index lists.
TEST_F(ToolSandbox, EveryWriterKeepsTheNamesFileInStep) {
  std::string names = index + ".names";
  auto in_step = [&](const char* after) {
    SCOPED_TRACE(after);
    std::string bytes = slurp(names);
    struct stat st;
    ASSERT_EQ(0, stat(index.c_str(), &st));
    NamesSidecarHeader h;
    ASSERT_GE(bytes.size(), sizeof h);
    memcpy(&h, bytes.data(), sizeof h);
    EXPECT_EQ((uint64_t)st.st_ino, h.ino);
    EXPECT_EQ((uint64_t)st.st_size, h.size);
    EXPECT_EQ(st.st_mtim.tv_nsec, h.mtime_nsec);
    EXPECT_EQ(st.st_ctim.tv_sec, h.ctime_sec);
    EXPECT_EQ(st.st_ctim.tv_nsec, h.ctime_nsec);
    for (const char* name : {"doc", "src", "*", "went"}) {
      Outcome by_names = run({"/list", name});
      unlink(names.c_str());
      Outcome whole = run({"/list", name});
      spit(names, bytes);
      EXPECT_EQ(whole.out, by_names.out) << name;
      EXPECT_EQ(whole.err, by_names.err) << name;
    }
  };
  mkdirs("t/a/doc"), mkdirs("t/b/docs"), mkdirs("t/c/src"), mkdirs("t/gone/doc");
  ASSERT_EQ(0, run({"/scan", dir + "/t"}).status);
  in_step("a scan");
  ASSERT_EQ(0, run({"md", dir + "/t/a/doc2"}).status);
  in_step("md");
  ASSERT_EQ(0, run({"rd", dir + "/t/a/doc2"}).status);
  in_step("rd");
  std::string went = mkdirs("went");
  ASSERT_EQ(0, run({"--visit"}, {}, went).status);
  ASSERT_EQ(0, run({"md", dir + "/t/e"}).status);
  EXPECT_NE(std::string::npos, slurp(index).find(line_of(went) + "\n"));
  in_step("a visit folded in");
  // A lookup takes a directory that is gone out of the index.
  std::string gone = dir + "/t/gone/doc";
  rmdir(gone.c_str());
  std::string engine = with_engine("exit 1\n");
  run({"doc"}, {}, "", engine);
  EXPECT_EQ(std::string::npos, slurp(index).find(line_of(gone) + "\n"));
  in_step("a prune");
}

}  // namespace
