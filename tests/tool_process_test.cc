// Runs the built vorlix program as the shell glue and users do, with a
// private home, and compares its streams, the destination it hands back on
// fd 3, its exit status and the files it leaves, byte for byte.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index/lines.h"
#include "index/names_build.h"
#include "index/names_file.h"
#include "index/names_format.h"
#include "index/names_write.h"
#include "tests/decoys.h"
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
  std::vector<std::string> decoys;  // PATH and XDG_DATA_DIRS, decoys first
  std::string stdout_to;  // where standard output goes when not to a file of its own ("/dev/full")
  std::string stdin_text;  // what standard input reads (else /dev/null)
  bool stdout_tty = false;  // standard output a pseudo-terminal (the controlling one), read back
  int master = -1;  // that terminal's other end, between start() and finish()
  bool nohup = false;     // the program starts with SIGHUP ignored, as nohup starts it
  std::vector<std::pair<int, rlim_t>> limits;  // resource limits the program starts under (setrlimit)

  void SetUp() override {
    dir = scratch_dir_make("tool");
    ASSERT_NE("", dir);
    home = dir + "/home";
    mkdir(home.c_str(), 0700);
    index = dir + "/index";
    program = VORLIX_PATH;
    decoys = decoys_make(dir);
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
  // The index lines of a visits file's lines, each of which must carry a
  // time of the last minute.
  static std::string visited_lines(const std::string& text) {
    std::string lines;
    long long now = (long long)time(NULL);
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
      size_t blank = l.find(' ');
      long long when = blank == std::string::npos ? 0 : atoll(l.substr(0, blank).c_str());
      EXPECT_TRUE(when > now - 60 && when <= now) << l;
      lines += l.substr(blank + 1) + "\n";
    }
    return lines;
  }

  // Runs the program with a clean environment: HOME, PATH and XDG_DATA_DIRS
  // (the decoys first), VORLIX_INDEX, LC_ALL and `extra` ("NAME=value" in
  // place of the default for NAME; a bare "NAME" leaves NAME unset), from
  // `cwd`, without a terminal.
  Outcome run(const std::vector<std::string>& args, const std::vector<std::string>& extra = {},
              const std::string& cwd = "", const std::string& prog = "") {
    return finish(start(args, extra, cwd, prog));
  }

  // run() in two halves, for a test that acts while the program runs.
  pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& extra = {},
              const std::string& cwd = "", const std::string& prog = "") {
    std::string out = dir + "/.out", err = dir + "/.err", fd3 = dir + "/.fd3";
    std::vector<std::string> env, named;
    for (const std::string& e : extra) {
      named.push_back(e.substr(0, e.find('=')));
      if (e.find('=') != std::string::npos) env.push_back(e);
    }
    std::vector<std::string> defaults = {"HOME=" + home, "VORLIX_INDEX=" + index, "LC_ALL=C"};
    defaults.insert(defaults.end(), decoys.begin(), decoys.end());
    for (const std::string& e : defaults)
      if (std::find(named.begin(), named.end(), e.substr(0, e.find('='))) == named.end()) env.push_back(e);
    std::string exe = prog.empty() ? program : prog;
    std::string in_file = dir + "/.in";
    spit(in_file, stdin_text);
    master = stdout_tty ? posix_openpt(O_RDWR | O_NOCTTY) : -1;
    std::string slave_name;
    if (stdout_tty) {
      EXPECT_GE(master, 0);
      EXPECT_EQ(0, grantpt(master));
      EXPECT_EQ(0, unlockpt(master));
      slave_name = ptsname(master);
    }
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
      int in = open(in_file.c_str(), O_RDONLY);
      int o = stdout_tty ? open(slave_name.c_str(), O_RDWR)
                         : open(stdout_to.empty() ? out.c_str() : stdout_to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (master >= 0) close(master);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int t = open(fd3.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(in, 0), dup2(o, 1), dup2(e, 2), dup2(t, 3);
      if (nohup) signal(SIGHUP, SIG_IGN);
      for (const auto& [resource, most] : limits) {
        struct rlimit l = {most, most};
        if (setrlimit(resource, &l) != 0) _exit(125);
      }
      std::vector<char*> argv = {(char*)exe.c_str()};
      for (const std::string& a : args) argv.push_back((char*)a.c_str());
      argv.push_back(nullptr);
      std::vector<char*> envp;
      for (const std::string& v : env) envp.push_back((char*)v.c_str());
      envp.push_back(nullptr);
      execve(exe.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    return pid;
  }

  Outcome finish(pid_t pid) {
    std::string out = dir + "/.out", err = dir + "/.err", fd3 = dir + "/.fd3";
    int ws = 0;
    waitpid(pid, &ws, 0);
    int status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    if (master >= 0) {
      // What the terminal got stays readable after its last writer is gone.
      std::string shown;
      fcntl(master, F_SETFL, O_NONBLOCK);
      char buf[4096];
      ssize_t n;
      while ((n = read(master, buf, sizeof buf)) > 0) shown.append(buf, (size_t)n);
      close(master);
      master = -1;
      return Outcome{status, shown, slurp(err), slurp(fd3)};
    }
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
    EXPECT_NE(std::string::npos, o.out.find("usage: vorlix [WORD...] NAME [/e]")) << word;
    EXPECT_NE(std::string::npos, o.out.find("/scan")) << word;
    for (const char* command : {"vorlix /forget DIR...", "vorlix /add DIR...|-"})
      EXPECT_NE(std::string::npos, o.out.find(command)) << word;
    // It fits a terminal of 80 columns.
    std::istringstream lines(o.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
  Outcome none = run({});
  EXPECT_EQ(0, none.status);
  EXPECT_NE(std::string::npos, none.out.find("vorlix md DIR"));
  EXPECT_EQ("vorlix " VORLIX_VERSION "\n", run({"--version"}).out);
  // The project's own licence, the text of LICENSE; no engine is needed for it.
  Outcome copyright = run({"copyright"}, {}, "", with_engine(""));
  EXPECT_EQ(0, copyright.status);
  EXPECT_EQ("vorlix " VORLIX_VERSION "\n\n" + slurp(VORLIX_SOURCE_DIR "/LICENSE") +
                "\nThe engine's own banner, part of its output: vorlixcmp copyright\n",
            copyright.out);
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } errors[] = {
      {{"/bogus"}, "unknown command /bogus"},
      {{"-x"}, "unknown command -x"},
      {{"a", "/e", "b"}, "/e may only end the words, not be followed by b"},
      {{"a", "/x", "b"}, "only /e may follow, not /x"},
      {{"/forget"}, "/forget takes directories"},
      {{"/add"}, "/add takes directories"},
      {{"a", "/x"}, "only /e may follow"},
      {{"md"}, "md takes one directory"},
      {{"rd", "--", "a", "b"}, "rd takes one directory"},
      {{"/clear", "bash", "zsh"}, "/clear takes at most one shell name"},
      {{"init", "nu"}, "no glue for nu"},
      {{"/scan", "--bogus"}, "no option --bogus"},
      {{"/scan", "--exclude"}, "--exclude needs a pattern"},
      {{"--version", "x"}, "--version takes nothing"},
      {{"copyright", "x"}, "copyright takes nothing"},
      {{"/init", "bash", "zsh"}, "at most one shell name"},
  };
  // The problem on one line, where to read on on the next; not the whole help.
  for (const Case& c : errors) {
    Outcome o = run(c.args);
    EXPECT_EQ(2, o.status) << c.says;
    size_t first_end = o.err.find('\n');
    ASSERT_NE(std::string::npos, first_end) << c.says;
    EXPECT_NE(std::string::npos, o.err.substr(0, first_end).find(c.says)) << o.err;
    EXPECT_EQ("Try 'vorlix --help'.\n", o.err.substr(first_end + 1)) << c.says;
    EXPECT_EQ("", o.out) << c.says;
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
           {"--version"}, {"--help"}, {}, {"/list", "doc"}, {"--complete", "do"}, {"init", "bash"},
           {"copyright"}}) {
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
      {{"md", dir + "/a\x1b[2Jb/c"},
       "vorlix: cannot make " + dir + "/a\\x1b[2Jb/c: " + dir + "/a\\x1b[2Jb does not exist (md makes one directory)\n"},
      {{"md", dir + "/n\nl\\b\x7f/c"},
       "vorlix: cannot make " + dir + "/n\\nl\\\\b\\x7f/c: " + dir + "/n\\nl\\\\b\\x7f does not exist (md makes one directory)\n"},
      {{"/scan", "--\x1b]0;title\x07"}, "vorlix: /scan has no option --\\x1b]0;title\\x07\n"},
  };
  for (const Case& c : cases) {
    Outcome o = run(c.args);
    // The first line: where to read on follows a usage error.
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
  // As tab completion writes it, and with a slash that names nothing here.
  EXPECT_EQ(doc + "\nvorlix-cd", run({"--from-glue=bash", "Doc/"}).fd3);
  EXPECT_EQ(doc + "\nvorlix-cd", run({"--from-glue=bash", "w/doc"}).fd3);
  Outcome none = run({"--from-glue=bash", "zzz"});
  EXPECT_EQ(1, none.status);
  EXPECT_EQ("No directories...\n", none.err);
  EXPECT_EQ("", none.fd3);
}

// Words before the name: each must be in the path above it, in turn; a
// name with slashes that names no directory means the same words.
TEST_F(ToolSandbox, WordsOfThePathBeforeTheName) {
  // Words long enough not to be in the scratch directory's own name.
  std::string a = mkdirs("p/alpha/src"), b = mkdirs("p/beta/src"), c = mkdirs("p/alphabet/gamma/src");
  spit(index, line_of(a) + "\n" + line_of(b) + "\n" + line_of(c) + "\n");
  std::string work = mkdirs("work");
  struct Case {
    std::vector<std::string> args;
    std::string fd3;
  } cases[] = {
      {{"beta", "src"}, b},
      {{"beta/src"}, b},
      {{"BETA", "src", "/e"}, b},
      {{"gamma", "src"}, c},
      {{"habe", "gamma", "src"}, c},  // alphabet holds habe, then gamma follows
      {{"gamma", "habe", "src"}, ""},  // in the order given
      {{"p/alphabet/src"}, c},
      {{"nothing/here/src"}, ""},
      {{"--", "beta", "src", "/e"}, b},
  };
  for (const Case& k : cases) {
    std::vector<std::string> args = {"--from-glue=bash"};
    args.insert(args.end(), k.args.begin(), k.args.end());
    Outcome o = run(args, {}, work);
    EXPECT_EQ(k.fd3.empty() ? 1 : 0, o.status) << args[1] << " " << args[2];
    EXPECT_EQ(k.fd3.empty() ? "" : k.fd3 + "\nvorlix-cd", o.fd3) << args[1] << " " << args[2];
  }
  // A slash that names a directory goes there, as before.
  EXPECT_EQ(work + "/../p/beta\nvorlix-cd", run({"--from-glue=bash", "../p/beta"}, {"PWD=" + work}, work).fd3);
  std::string both = a + "\n" + c + "\n";
  EXPECT_EQ(both, run({"/list", "alpha", "src"}, {}, work).out);
  EXPECT_EQ(both, run({"/list", "alpha/src"}, {}, work).out);
  EXPECT_EQ(c + "\n", run({"/list", "--", "gamma", "src"}, {}, work).out);
}

TEST_F(ToolSandbox, APathIsSimplyGoneTo) {
  std::string sub = mkdirs("here/sub"), lead = mkdirs("here/-lead");
  std::string here = dir + "/here";
  spit(index, "");
  EXPECT_EQ(here + "/./sub/\nvorlix-cd", run({"--from-glue=bash", "./sub/"}, {"PWD=" + here}, here).fd3);
  EXPECT_EQ(here + "/..\nvorlix-cd", run({"--from-glue=bash", ".."}, {"PWD=" + here}, here).fd3);
  // Going back says where to, as cd - does.
  Outcome back = run({"--from-glue=bash", "-"}, {"OLDPWD=" + sub}, here);
  EXPECT_EQ(sub + "\nvorlix-cd", back.fd3);
  EXPECT_EQ(sub + "\n", back.out);
  EXPECT_EQ("", back.err);
  EXPECT_EQ(sub + "\n", run({"-"}, {"OLDPWD=" + sub}, here).out);  // once, without the glue
  EXPECT_EQ(here + "/./-lead\nvorlix-cd", run({"--from-glue=bash", "--", "./-lead"}, {"PWD=" + here}, here).fd3);
  Outcome no_old = run({"--from-glue=bash", "-"});
  EXPECT_EQ(1, no_old.status);
  EXPECT_EQ("", no_old.fd3);
}

TEST_F(ToolSandbox, GoneDirectoriesLeaveTheIndex) {
  std::string kept = mkdirs("a/doc");
  std::string index_bytes = line_of(dir + "/gone/doc") + "\n" + line_of(kept) + "\n" + "\\other\n";
  mkdirs("gone/else");
  spit(index, index_bytes);
  Outcome o = run({"--from-glue=bash", "doc"});
  EXPECT_EQ(0, o.status);
  EXPECT_EQ(kept + "\nvorlix-cd", o.fd3);
  EXPECT_EQ("vorlix: " + dir + "/gone/doc no longer exists; it is taken out of the index\n", o.err);
  EXPECT_EQ("\\other\n" + line_of(kept) + "\n", slurp(index));
}

// The engine starts while two or more candidates are checked; when fewer
// than two turn out to exist it is ended before it has read its list, and
// the lookup answers as it does without a list.
TEST_F(ToolSandbox, AnEngineStartedForAListThatDoesNotOpenIsEndedUnread) {
  std::string mark = dir + "/engine-read";
  std::string engine = with_engine("cat /dev/fd/3 >/dev/null\necho read >'" + mark + "'\nexit 1\n");
  struct Case {
    const char* what;
    bool one_left;
  } cases[] = {{"one left", true}, {"none left", false}};
  for (const Case& c : cases) {
    std::string p = dir + "/p/doc", q = dir + "/q/doc";
    mkdirs("p/else"), mkdirs("q/else");
    if (c.one_left) mkdirs("p/doc");
    spit(index, line_of(p) + "\n" + line_of(q) + "\n");
    Outcome o = run({"--from-glue=bash", "doc"}, {}, "", engine);
    std::string pruned = c.one_left ? "vorlix: " + q + " no longer exists; it is taken out of the index\n"
                                    : "vorlix: 2 directories no longer exist; they are taken out of the index\n";
    EXPECT_EQ(c.one_left ? 0 : 1, o.status) << c.what;
    EXPECT_EQ(c.one_left ? p + "\nvorlix-cd" : "", o.fd3) << c.what;
    EXPECT_EQ(pruned + (c.one_left ? "" : "No directories...\n"), o.err) << c.what;
    EXPECT_NE(0, access(mark.c_str(), F_OK)) << c.what;
    rmdir(p.c_str());
  }
}

// A directory made again after the lookup found it gone, and before its
// line is taken out (here while the list is open), keeps its line.
TEST_F(ToolSandbox, APruneLooksAgainUnderTheLock) {
  std::string p = mkdirs("p/doc"), q = mkdirs("q/doc"), again = dir + "/r/doc";
  mkdirs("r/else");  // r/doc is proven gone: r holds something, not it
  std::string bytes = line_of(p) + "\n" + line_of(q) + "\n" + line_of(again) + "\n";
  spit(index, bytes);
  Outcome o = run({"--from-glue=bash", "doc"}, {}, "", with_engine("cat /dev/fd/3 >/dev/null\nmkdir '" + again + "'\nexit 1\n"));
  EXPECT_EQ(1, o.status) << o.err;
  EXPECT_EQ("", o.err);
  EXPECT_EQ(bytes, slurp(index));
}

// A list long enough to be checked by several threads at once offers only
// the directories that exist, and prunes those proven gone, wherever in
// the list they stand.
TEST_F(ToolSandbox, ALongListOffersOnlyWhatExists) {
  std::string bytes, offered_want;
  std::vector<std::string> gone;
  mkdirs("d");
  for (int i = 0; i < 3000; i++) {
    std::string above = dir + "/d/n" + std::to_string(i), name = "d/n" + std::to_string(i) + "/doc";
    bool there = i % 701 != 5;
    // One gone is proven so: the directory above holds something, not it.
    ASSERT_EQ(0, mkdir(above.c_str(), 0700));
    ASSERT_EQ(0, mkdir((above + (there ? "/doc" : "/else")).c_str(), 0700));
    bytes += line_of(dir + "/" + name) + "\n";
    if (there) offered_want += line_of(dir + "/" + name) + "\n";
    if (!there) gone.push_back(dir + "/" + name);
  }
  // The index is sorted as a rewrite leaves it: the offers keep its order.
  spit(index, bytes);
  std::string seen = dir + "/seen";
  Outcome o = run({"--from-glue=bash", "doc"}, {}, "", with_engine("cat /dev/fd/3 >'" + seen + "'\nexit 1\n"));
  EXPECT_EQ(1, o.status) << o.err;
  std::string offered = slurp(seen);
  for (const std::string& g : gone) EXPECT_EQ(std::string::npos, offered.find(line_of(g) + "\n")) << g;
  EXPECT_EQ(std::count(offered_want.begin(), offered_want.end(), '\n'),
            std::count(offered.begin(), offered.end(), '\n'));
  EXPECT_EQ("vorlix: " + std::to_string(gone.size()) +
                " directories no longer exist; they are taken out of the index\n",
            o.err);
  EXPECT_EQ(std::string::npos, slurp(index).find(line_of(gone[0])));
}

// The directory picked is looked at again before the shell goes there:
// one removed while the list was open is not gone to, and leaves the index
// (where another holds the lock, it stays for a later lookup).
TEST_F(ToolSandbox, APickedDirectoryRemovedMeanwhileIsNotGoneTo) {
  std::string p = dir + "/p/doc", q = dir + "/q/doc";
  for (bool busy : {false, true}) {
    mkdirs("p/doc"), mkdirs("q/doc"), mkdirs("q/else");
    std::string bytes = line_of(p) + "\n" + line_of(q) + "\n";
    spit(index, bytes);
    int holder = -1;
    if (busy) {
      holder = open((index + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      ASSERT_EQ(0, flock(holder, LOCK_EX));
    }
    Outcome o = run({"--from-glue=bash", "doc"}, {}, "",
                    with_engine("cat /dev/fd/3 >/dev/null\nrmdir '" + q + "'\nprintf '%s' '" + line_of(q) + "' >&2\nexit 1\n"));
    if (holder >= 0) close(holder);
    EXPECT_EQ(1, o.status) << busy;
    EXPECT_EQ("", o.fd3) << busy;
    EXPECT_EQ("vorlix: " + q + (busy ? " no longer exists; the shell stays where it is\n"
                                      : " no longer exists; it is taken out of the index\n"),
              o.err);
    EXPECT_EQ(busy ? bytes : line_of(p) + "\n", slurp(index)) << busy;
  }
}

// Every file under `dir`, each name with its bytes, for comparing a
// folder before and after.
std::string tree_of(const std::string& dir) {
  std::string all;
  for (const std::string& name : names_in(dir)) {
    std::string path = dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    all += name + (S_ISDIR(st.st_mode) ? "/{" + tree_of(path) + "}" : "=" + file_bytes(path)) + "\n";
  }
  return all;
}

// A folder of the path to a file of ours that another user replaced with
// a link in a shared folder is refused as such a link in the last place
// is: root's files in the folder the link leads to (the index, its names
// file, the visits, the use store, the lock and temporary files) stay as
// they were, and nothing is made there. Where the kernel's rule is on, it refuses
// first; the test switches it off to see what the program does alone.
TEST_F(ToolSandbox, ALinkInTheMiddleOfThePathIsJudgedLikeTheLast) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  struct passwd* pw = getpwnam("nobody");
  if (!pw) GTEST_SKIP() << "no user nobody";
  LinkRuleOff rule;
  if (!rule.off) GTEST_SKIP() << "cannot switch fs.protected_symlinks off";
  std::string sticky = mkdirs("S/sticky"), rootdata = mkdirs("S/rootdata"), work = mkdirs("work");
  mkdirs("tree/doc");
  ASSERT_EQ(0, chmod(sticky.c_str(), 01777));
  std::string sub = sticky + "/sub", mine = dir + "/mine";
  ASSERT_EQ(0, symlink(rootdata.c_str(), sub.c_str()));
  ASSERT_EQ(0, lchown(sub.c_str(), pw->pw_uid, (gid_t)-1));
  ASSERT_EQ(0, symlink((sub + "/index").c_str(), mine.c_str()));
  std::string at_index = "VORLIX_INDEX=" + sub + "/index";
  struct Case {
    const char* what;
    std::vector<std::string> env, args;
    bool index_there;
  } cases[] = {
      {"VORLIX_INDEX, md", {at_index}, {"md", "new"}, true},
      {"VORLIX_INDEX, md, no index yet", {at_index}, {"md", "new"}, false},
      {"VORLIX_INDEX, lookup", {at_index}, {"--from-glue=bash", "doc"}, true},
      {"VORLIX_INDEX, /scan", {at_index}, {"/scan", "--quiet", dir + "/tree"}, false},
      {"VORLIX_INDEX, a visit", {at_index}, {"--visit"}, false},
      {"a link of ours to an index past the link", {"VORLIX_INDEX=" + mine}, {"md", "new"}, true},
      {"XDG_DATA_HOME, md", {"VORLIX_INDEX", "XDG_DATA_HOME=" + sub}, {"md", "new"}, true},
      {"XDG_DATA_HOME, md, no index yet", {"VORLIX_INDEX", "XDG_DATA_HOME=" + sub}, {"md", "new"}, false},
  };
  for (const Case& c : cases) {
    std::string cmd = "rm -rf '" + rootdata + "'/* '" + rootdata + "'/.[!.]* '" + work + "/new'";
    ASSERT_EQ(0, system(cmd.c_str()));
    if (c.index_there) {
      mkdirs("S/rootdata/vorlix");
      for (const std::string& f : {rootdata + "/index", rootdata + "/vorlix/index"})
        spit(f, line_of(dir + "/tree/doc") + "\n\\zeta\\line\n");
      // The use store and the visits beside it, which a fold would change.
      for (const std::string& f : {rootdata + "/index", rootdata + "/vorlix/index"}) {
        spit(f + ".uses", "1 1 " + line_of(dir + "/tree/doc") + "\n");
        spit(f + ".visits", line_of(dir + "/tree/doc") + "\n");
      }
    }
    std::string before = tree_of(rootdata);
    Outcome o = run(c.args, c.env, work);
    EXPECT_EQ(before, tree_of(rootdata)) << c.what << ": " << o.err;
    // The hook that records a visit keeps quiet whatever happens.
    if (std::string(c.what) != "VORLIX_INDEX, a visit") {
      EXPECT_NE(0, o.status) << c.what;
      EXPECT_NE(std::string::npos, o.err.find("cannot follow the link")) << c.what << ": " << o.err;
    }
  }
  // A link of root's own in that place is followed, as the kernel's rule
  // would follow it: only the judgement changed, not the walk.
  ASSERT_EQ(0, lchown(sub.c_str(), 0, (gid_t)-1));
  rmdir((work + "/new").c_str());
  Outcome o = run({"md", "new"}, {at_index}, work);
  EXPECT_EQ(0, o.status) << o.err;
  EXPECT_NE(std::string::npos, slurp(rootdata + "/index").find(line_of(work + "/new"))) << o.err;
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
      {"start-up file, /clear", home + "/.bashrc", {"/clear", "bash"}, "cannot read " + home + "/.bashrc"},
  };
  for (const Case& c : cases) {
    spit(index, "\\x\\doc\n");
    unlink(c.fifo.c_str());
    ASSERT_EQ(0, mkfifo(c.fifo.c_str(), 0600)) << c.what;
    Outcome o = run(c.args);
    EXPECT_EQ(1, o.status) << c.what;
    EXPECT_NE(std::string::npos, o.err.find(c.said + ": it is a FIFO, not a file of ours")) << c.what << ": " << o.err;
    unlink(c.fifo.c_str());
  }
}

// An index named wrongly is refused with what is wrong with it: no link
// is blamed where none was met.
TEST_F(ToolSandbox, AWrongIndexSaysWhatIsWrong) {
  std::string folder = mkdirs("folder");
  struct Case {
    std::string index_at, said;
  } cases[] = {
      {"/", "vorlix: cannot read /: Is a directory\n"},
      {folder + "/", "vorlix: cannot read " + folder + "/: Is a directory\n"},
      {folder, "vorlix: cannot read " + folder + ": Is a directory\n"},
      {"/dev/null", "vorlix: cannot read /dev/null: it is a character device, not a file of ours\n"},
  };
  for (const Case& c : cases) {
    Outcome o = run({"/list", "doc"}, {"VORLIX_INDEX=" + c.index_at});
    EXPECT_EQ(1, o.status) << c.index_at;
    EXPECT_EQ(c.said, o.err) << c.index_at;
  }
}

// A visits file not ours (a FIFO, a link to a device or to another user's
// file) costs only the visits: a lookup still answers, and prunes; md and
// a scan still write the index; each says so once and leaves the file as
// it is, so that a rescan repairs things.
TEST_F(ToolSandbox, AVisitsFileNotOursIsSkippedOnce) {
  std::string kept = mkdirs("a/doc"), work = mkdirs("work"), tree = mkdirs("tree/t4");
  mkdirs("gone/other");  // gone/doc is proven gone, so the lookup must prune
  std::string visits = index + ".visits", secret = dir + "/secret";
  struct Case {
    const char* what;
    int (*plant)(const std::string& visits, const std::string& secret);
  } cases[] = {
      {"a FIFO", [](const std::string& v, const std::string&) { return mkfifo(v.c_str(), 0600); }},
      {"a link to /dev/zero", [](const std::string& v, const std::string&) { return symlink("/dev/zero", v.c_str()); }},
      {"a link to another user's file",
       [](const std::string& v, const std::string& s) {
         // Root alone can give a file away; others test the other cases.
         if (geteuid() != 0 || chown(s.c_str(), 65534, (gid_t)-1) != 0) return 1;
         return symlink(s.c_str(), v.c_str());
       }},
  };
  for (const Case& c : cases) {
    spit(secret, line_of(dir + "/secret/doc") + "\n");
    unlink(visits.c_str());
    if (c.plant(visits, secret) != 0) continue;
    struct stat planted;
    ASSERT_EQ(0, lstat(visits.c_str(), &planted)) << c.what;
    auto once = [&](const Outcome& o) {
      size_t at = o.err.find(visits);
      return at != std::string::npos && o.err.find(visits, at + 1) == std::string::npos;
    };
    spit(index, line_of(dir + "/gone/doc") + "\n" + line_of(kept) + "\n");
    Outcome look = run({"--from-glue=bash", "doc"});
    EXPECT_EQ(0, look.status) << c.what << ": " << look.err;
    EXPECT_EQ(kept + "\nvorlix-cd", look.fd3) << c.what;
    EXPECT_TRUE(once(look)) << c.what << ": " << look.err;
    EXPECT_NE(std::string::npos, look.err.find("no longer exists")) << c.what << ": " << look.err;
    EXPECT_EQ(line_of(kept) + "\n", slurp(index)) << c.what;
    Outcome md = run({"md", "new"}, {}, work);
    EXPECT_EQ(0, md.status) << c.what << ": " << md.err;
    EXPECT_TRUE(once(md)) << c.what << ": " << md.err;
    EXPECT_EQ(line_of(kept) + "\n" + line_of(work + "/new") + "\n", slurp(index)) << c.what;
    Outcome scan = run({"/scan", "--quiet", tree});
    EXPECT_EQ(0, scan.status) << c.what << ": " << scan.err;
    EXPECT_TRUE(once(scan)) << c.what << ": " << scan.err;
    EXPECT_NE(std::string::npos, slurp(index).find(line_of(tree) + "\n")) << c.what;
    struct stat after;
    ASSERT_EQ(0, lstat(visits.c_str(), &after)) << c.what;
    EXPECT_EQ(planted.st_ino, after.st_ino) << c.what;
    EXPECT_EQ(line_of(dir + "/secret/doc") + "\n", slurp(secret)) << c.what;
    rmdir((work + "/new").c_str());
  }
}

// A lock nobody lets go (a stuck process, another user's flock): after
// 10 s a writer fails and leaves the index; a lookup answers unpruned at once.
TEST_F(ToolSandbox, ALockHeldForEverIsGivenUp) {
  std::string kept = mkdirs("a/doc"), work = mkdirs("work");
  mkdirs("gone/other");  // gone/doc is proven gone, so the lookup must prune
  std::string index_bytes = line_of(dir + "/gone/doc") + "\n" + line_of(kept) + "\n";
  spit(index, index_bytes);
  int holder = open((index + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(0, flock(holder, LOCK_EX));
  std::string gave_up = "vorlix: gave up after 10 s waiting for the lock file " + index + ".lock beside " +
                        index + ": Resource temporarily unavailable; it is unchanged\n";
  // md takes back the directory it made, but not one that something came
  // into while it waited.
  Outcome md = run({"md", "new"}, {}, work);
  EXPECT_EQ(1, md.status);
  EXPECT_EQ(gave_up + "vorlix: new is removed again, as the index could not take it\n", md.err);
  EXPECT_NE(0, access((work + "/new").c_str(), F_OK));
  pid_t pid = start({"md", "new"}, {}, work);
  while (access((work + "/new").c_str(), F_OK) != 0) usleep(10000);
  spit(work + "/new/file", "x");
  md = finish(pid);
  EXPECT_EQ(1, md.status);
  EXPECT_EQ(gave_up, md.err);
  EXPECT_EQ("x", slurp(work + "/new/file"));
  // A lookup with something to prune answers at once and says nothing:
  // the prune is left for a later lookup.
  Outcome look = run({"--from-glue=bash", "doc"});
  EXPECT_EQ(0, look.status);
  EXPECT_EQ(kept + "\nvorlix-cd", look.fd3);
  EXPECT_EQ("", look.err);
  EXPECT_EQ(index_bytes, slurp(index));
  close(holder);
}

// Only what is shown gone leaves: the directory above it is there, can be
// read, holds something, and lacks it (or holds a file in its place).
TEST_F(ToolSandbox, EntriesNotShownGoneStay) {
  struct Case {
    const char* what;
    const char* entry;  // below the scratch folder, named "name" + a number
    const char* setup;  // shell lines run in the scratch folder first
    int pruned;
  } cases[] = {
      {"missing from a directory that holds others", "p1/name1", "mkdir -p p1/other", 1},
      {"a directory replaced by a file", "p2/name2", "mkdir p2 && : > p2/name2", 1},
      {"below an empty mount point (unmounted)", "p3/name3", "mkdir p3", 0},
      {"below a directory that is gone too (unplugged)", "p4/sub/name4", "", 0},
  };
  for (const Case& c : cases) {
    if (*c.setup) {
      ASSERT_EQ(0, system(("cd '" + dir + "' && " + c.setup).c_str())) << c.what;
    }
    std::string line = line_of(dir + "/" + c.entry);
    spit(index, line + "\n\\other\n");
    const char* name = strrchr(c.entry, '/') + 1;
    Outcome o = run({"--from-glue=bash", name});
    EXPECT_EQ(1, o.status) << c.what;
    EXPECT_EQ("", o.fd3) << c.what;
    EXPECT_EQ(c.pruned ? "\\other\n" : line + "\n\\other\n", slurp(index)) << c.what << ": " << o.err;
  }
}

// A scan keeps what its hidden rule kept it from, and drops what is gone
// or excluded.
TEST_F(ToolSandbox, ScanDropsOnlyWhatIsGoneOrExcluded) {
  std::string t = mkdirs("t/.hidden");
  mkdirs("t/node_modules");
  t = dir + "/t";
  // A whole tree deleted below a folder the scan read goes, however deep;
  // below an empty folder (an unmounted file system) it stays.
  mkdirs("t/mnt");
  std::string held = line_of(t + "/.hidden") + "\n" + line_of(t + "/gone") + "\n" + line_of(t + "/node_modules") +
                     "\n" + line_of(t + "/deleted/tree/src") + "\n" + line_of(t + "/deleted/tree") + "\n" +
                     line_of(t + "/mnt/disk/src") + "\n";
  spit(index, held);
  Outcome o = run({"/scan", "--exclude", "node_modules", t});
  EXPECT_EQ(0, o.status) << o.err;
  EXPECT_EQ(line_of(t) + "\n" + line_of(t + "/.hidden") + "\n" + line_of(t + "/mnt") + "\n" +
                line_of(t + "/mnt/disk/src") + "\n",
            slurp(index));
}

// Inside a work tree a scan leaves out what git would ignore, by the
// tree's .gitignore files and the user's global excludes, and says how
// many; --no-ignore indexes everything. A directory added (or gone to)
// stays indexed whatever the rules say, through later scans too.
TEST_F(ToolSandbox, ScanLeavesOutWhatGitIgnoresUnlessToldNot) {
  std::string t = dir + "/t", p = t + "/p";
  for (const char* d : {"t/p/.git", "t/p/src/build", "t/p/node_modules/a/b", "t/p/build", "t/p/cache", "t/p/kept"})
    mkdirs(d);
  spit(p + "/.gitignore", "node_modules/\nbuild\n!kept\n");
  spit(home + "/.gitconfig", "[core]\n\texcludesFile = ~/global-ignore\n");
  spit(home + "/global-ignore", "cache\nkept\n");
  std::string base = line_of(t) + "\n" + line_of(p) + "\n";
  std::string tree = base + line_of(p + "/kept") + "\n" + line_of(p + "/src") + "\n";
  const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir + "/config", "GIT_CONFIG_NOSYSTEM=1"};
  Outcome o = run({"/scan", t}, env);
  EXPECT_EQ(0, o.status);
  EXPECT_EQ("vorlix: 4 directories indexed, 4 left out by git's ignore rules\n", o.err);
  EXPECT_EQ(tree, slurp(index));

  EXPECT_EQ(0, run({"/add", p + "/node_modules/a"}, env).status);
  o = run({"/scan", p + "/src"}, env);
  EXPECT_EQ("vorlix: 1 directory indexed, 1 left out by git's ignore rules\n", o.err)
      << "a scan below the top applies the top's rules";
  o = run({"/scan", t}, env);
  EXPECT_EQ(0, o.status);
  EXPECT_EQ(base + line_of(p + "/kept") + "\n" + line_of(p + "/node_modules/a") + "\n" + line_of(p + "/src") + "\n",
            slurp(index))
      << "the added directory stays";

  o = run({"/scan", "--no-ignore", t}, env);
  EXPECT_EQ("vorlix: 10 directories indexed\n", o.err);
  std::string all;
  for (const char* d : {"", "/p", "/p/build", "/p/cache", "/p/kept", "/p/node_modules", "/p/node_modules/a",
                        "/p/node_modules/a/b", "/p/src", "/p/src/build"})
    all += line_of(t + d) + "\n";
  EXPECT_EQ(all, slurp(index));
}

// A rescan of a subtree finds the subtree's old lines among neighbours
// that sort around and between them ("sub-x", "subZ" and "sub]" beside
// "sub\\..."), by reading every line or, where a names file vouches for
// the index, by searching the lines in order.
TEST_F(ToolSandbox, RescanFindsTheSubtreesLinesAmongItsNeighbours) {
  std::string t = dir + "/t", sub = mkdirs("t/sub/keep");
  sub = t + "/sub";
  std::string outside;
  for (const char* n : {"/sua", "/sub-x", "/sub0", "/subZ", "/sub]x"}) outside += line_of(t + n) + "\n";
  std::string below = line_of(sub + "/a/gone-deep") + "\n" + line_of(sub + "/gone") + "\n";
  LineList lines;
  std::string held = outside + below + line_of(sub) + "\n" + line_of(sub + "/keep") + "\n";
  ASSERT_EQ(1, line_list_split(&lines, held.data(), held.size()));
  line_list_sort_unique(&lines);
  std::string sorted;
  for (const Line& l : lines) sorted += std::string(l.text, l.len) + "\n";
  for (int vouched = 0; vouched < 2; vouched++) {
    spit(index, sorted);
    std::string names = index + ".names";
    unlink(names.c_str());
    if (vouched) {
      ASSERT_TRUE(names_file_write(index.c_str(), sorted.data(), sorted.size()));
    }
    Outcome o = run({"/scan", sub});
    EXPECT_EQ(0, o.status) << o.err;
    std::string want;
    for (const Line& l : lines)
      if (below.find(std::string(l.text, l.len) + "\n") == std::string::npos) want += std::string(l.text, l.len) + "\n";
    EXPECT_EQ(want, slurp(index)) << (vouched ? "with a names file" : "without one");
  }
}

const char kTooMany[] =
    "vorlix: more than 10000 directories could be meant; add a word of the path before it: vorlix WORD NAME";

TEST_F(ToolSandbox, TooManyAndExactAmongMany) {
  std::string item = mkdirs("x/item");
  std::string bytes;
  for (int i = 0; i < 12000; i++) bytes += "\\x\\item" + std::to_string(i) + "\n";
  bytes += line_of(item) + "\n";
  spit(index, bytes);
  Outcome many = run({"--from-glue=bash", "item"});
  EXPECT_EQ(1, many.status);
  EXPECT_EQ(std::string(kTooMany) + "; or only equal names: vorlix NAME /e\n", many.err);
  Outcome all = run({"--from-glue=bash", "*"});
  EXPECT_EQ(1, all.status);
  EXPECT_NE(std::string::npos, all.err.find("the list holds at most 10000"));
  for (const char* e : {"/e", "/E"}) {
    Outcome exact = run({"--from-glue=bash", "item", e});
    EXPECT_EQ(0, exact.status) << e << ": " << exact.err;
    EXPECT_EQ(item + "\nvorlix-cd", exact.fd3) << e;
  }
  EXPECT_EQ(bytes, slurp(index));
}

// Equal names too many for the limit: /e is not offered; a word of the
// path counts before the limit does.
TEST_F(ToolSandbox, TooManyEqualNamesAndAWordBeforeTheLimit) {
  std::string lib = mkdirs("kept/lib");
  std::string bytes;
  for (int i = 0; i < 12000; i++) bytes += "\\many" + std::to_string(i) + "\\lib\n";
  bytes += line_of(lib) + "\n";
  spit(index, bytes);
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--from-glue=bash", "lib"}, {"--from-glue=bash", "lib", "/e"}}) {
    Outcome o = run(args);
    EXPECT_EQ(1, o.status) << args.size();
    EXPECT_EQ(std::string(kTooMany) + "\n", o.err) << args.size();
  }
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--from-glue=bash", "kept", "lib"}, {"--from-glue=bash", "kept/lib"}, {"--from-glue=bash", "KEPT", "lib", "/e"}}) {
    Outcome o = run(args, {}, home);
    EXPECT_EQ(0, o.status) << args[1] << ": " << o.err;
    EXPECT_EQ(lib + "\nvorlix-cd", o.fd3) << args[1];
  }
}

// The engine is given the candidates on fd 3 and its result is taken only
// on status 1 and only when it is one of the lines sent.
TEST_F(ToolSandbox, EngineContract) {
  std::string a = mkdirs("p/doc"), b = mkdirs("q/doc");
  mkdirs("gone/other");  // so that gone/doc is shown gone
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
      {"status 0: the list did not open", "printf '%s' '" + line_of(b) + "' >&2; exit 0\n", 1, "",
       "could not open the list it was given as /dev/fd/3", true},
      {"status 2", "exit 2\n", 1, "", "failed (status 2)", true},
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
  // Nor on PATH: a folder of the test's own, so that an installed one is not found.
  Outcome missing = run({"--from-glue=bash", "doc"}, {"PATH=" + mkdirs("empty-bin")}, "", with_engine(""));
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

// The real engine, run by vorlix with no terminal to draw on, says so in
// vorlix's name: the user never named the engine.
TEST_F(ToolSandbox, EngineSpeaksAsVorlix) {
  mkdirs("p/doc"), mkdirs("q/doc");
  spit(index, line_of(dir + "/p/doc") + "\n" + line_of(dir + "/q/doc") + "\n");
  Outcome o = run({"--from-glue=bash", "doc"}, {"TERM=xterm"});
  EXPECT_EQ(1, o.status) << o.err;
  EXPECT_EQ("vorlix: cannot show the list of matches: there is no terminal.\n", o.err);
  EXPECT_EQ("", o.fd3);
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

// An ending signal sent to vorlix while the engine held the terminal waits
// until the engine is done, and then ends the lookup, whatever the engine
// chose: no move, nothing pruned.
TEST_F(ToolSandbox, SignalsThatCameWhileTheEngineRanEndTheLookup) {
  std::string b = mkdirs("q/doc");
  mkdirs("p/doc");
  std::string bytes = line_of(dir + "/p/doc") + "\n" + line_of(b) + "\n\\gone\\doc\n";
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    spit(index, bytes);
    std::string engine = "kill -" + std::to_string(sig) + " $PPID; printf '%s' '" + line_of(b) + "' >&2; exit 1\n";
    Outcome o = run({"--from-glue=bash", "doc"}, {}, "", with_engine(engine));
    EXPECT_EQ(128 + sig, o.status) << sig << ": " << o.err;
    EXPECT_EQ("", o.fd3) << sig;
    EXPECT_EQ(bytes, slurp(index)) << sig;
  }
}

// An ending signal sent to vorlix alone (kill -TERM of its pid) while the
// list is open reaches the engine, which gives the terminal back and ends;
// the lookup ends by that signal. (The stand-in gives up by itself after
// a while, so that a signal kept from it fails the test instead of hanging.)
TEST_F(ToolSandbox, EndingSignalsSentToVorlixReachTheEngine) {
  std::string b = mkdirs("q/doc");
  mkdirs("p/doc");
  std::string bytes = line_of(dir + "/p/doc") + "\n" + line_of(b) + "\n";
  std::string ready = dir + "/ready", seen = dir + "/seen";
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    unlink(ready.c_str());
    unlink(seen.c_str());
    spit(index, bytes);
    std::string engine = "trap 'echo ended >\"" + seen + "\"; exit 1' " + std::to_string(sig) +
                         "\n: >\"" + ready + "\"\ni=0\nwhile [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\nexit 1\n";
    pid_t pid = start({"--from-glue=bash", "doc"}, {}, "", with_engine(engine));
    for (int i = 0; i < 1000 && access(ready.c_str(), F_OK) != 0; i++) usleep(10000);
    kill(pid, sig);
    Outcome o = finish(pid);
    EXPECT_EQ("ended\n", slurp(seen)) << sig;
    EXPECT_EQ(128 + sig, o.status) << sig << ": " << o.err;
    EXPECT_EQ("", o.fd3) << sig;
    EXPECT_EQ(bytes, slurp(index)) << sig;
  }
}

// A Ctrl-Z as the index's very last byte is no part of its text: every
// rewrite drops it, and the line before it stays whole.
TEST_F(ToolSandbox, ARewriteDropsAFinalCtrlZ) {
  std::string a = mkdirs("x/alpha/src"), b = mkdirs("x/beta/src"), work = mkdirs("work");
  // A line written with CR LF keeps its CR, as every rewrite keeps it.
  for (const std::string& end : {std::string(""), std::string("\r")}) {
    spit(index, line_of(a) + "\n" + line_of(b) + end + (end.empty() ? "" : "\n") + "\x1a");
    ASSERT_EQ(0, run({"md", "new"}, {}, work).status);
    EXPECT_EQ(line_of(work + "/new") + "\n" + line_of(a) + "\n" + line_of(b) + end + "\n", slurp(index));
    EXPECT_EQ(a + "\n" + b + "\n", run({"/list", "src"}).out);
    rmdir((work + "/new").c_str());
  }
}

TEST_F(ToolSandbox, ListInTheEngineOrder) {
  std::string x = mkdirs("a/mydoc"), y = mkdirs("b/doc"), z = mkdirs("c/docs");
  spit(index, line_of(x) + "\n" + line_of(z) + "\n" + line_of(y) + "\n\\gone\\doc\n");
  Outcome o = run({"/list", "doc"});
  EXPECT_EQ(0, o.status);
  EXPECT_EQ(y + "\n" + z + "\n" + x + "\n", o.out);
  EXPECT_EQ(1, run({"/list", "zzz"}).status);
}

// A name's escape sequences reach a terminal escaped, a pipe as they are.
TEST_F(ToolSandbox, ListShowsControlBytesEscapedOnATerminal) {
  std::string odd = mkdirs("x/pro\x1b]0;T\x07j");
  spit(index, line_of(odd) + "\n");
  EXPECT_EQ(odd + "\n", run({"/list", "pro"}).out);
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(0, grantpt(master));
  ASSERT_EQ(0, unlockpt(master));
  stdout_to = ptsname(master);
  Outcome o = run({"/list", "pro"});
  stdout_to.clear();
  EXPECT_EQ(0, o.status) << o.err;
  std::string got;
  char buf[4096];
  int flags = fcntl(master, F_GETFL);
  fcntl(master, F_SETFL, flags | O_NONBLOCK);
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) got.append(buf, (size_t)n);
  close(master);
  EXPECT_EQ(dir + "/x/pro\\x1b]0;T\\x07j\r\n", got);
}

// md makes the directory and its line together: where the index cannot
// be written, the directory it made goes again, and md run again fails
// the same way rather than with "File exists".
TEST_F(ToolSandbox, MdTakesItsDirectoryBackWhenTheIndexCannotBeWritten) {
  std::string work = mkdirs("work"), folder = mkdirs("folder/index");
  struct Case {
    const char* what;
    std::string index_at;
  } cases[] = {
      {"the root as the index", "/"},
      {"a directory as the index", folder},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 2; round++) {
      Outcome o = run({"md", "new"}, {"VORLIX_INDEX=" + c.index_at}, work);
      EXPECT_EQ(1, o.status) << c.what << round;
      std::string said = "; it is unchanged\nvorlix: new is removed again, as the index could not take it\n";
      EXPECT_NE(std::string::npos, o.err.find(said)) << c.what << round << ": " << o.err;
      EXPECT_NE(0, access((work + "/new").c_str(), F_OK)) << c.what << round;
    }
  }
#ifndef VORLIX_SANITIZED  // the sanitizers' runtime reserves more address space than the limit leaves
  // Memory that runs out on the way, with a million lines to merge.
  std::string big;
  char line[64];
  for (int i = 0; i < 1000000; i++) big.append(line, (size_t)snprintf(line, sizeof line, "\\x\\y\\dir%07d\n", i));
  spit(index, big);
  std::string prog = dir + "/limited";
  spit(prog, "#!/bin/sh\nulimit -v 20000; exec '" + program + "' \"$@\"\n");
  chmod(prog.c_str(), 0755);
  for (int round = 0; round < 2; round++) {
    Outcome o = run({"md", "new"}, {}, work, prog);
    EXPECT_EQ(1, o.status) << round << ": " << o.err;
    EXPECT_EQ(std::string::npos, o.err.find("File exists")) << round << ": " << o.err;
    EXPECT_NE(0, access((work + "/new").c_str(), F_OK)) << round;
  }
  EXPECT_EQ(big, slurp(index));
#endif
}

// rd removes the directory and its line together: where the index cannot
// be written (a file size limit, memory running out), the directory is
// made again with its mode, and its line stays.
TEST_F(ToolSandbox, RdMakesItsDirectoryAgainWhenTheIndexCannotBeWritten) {
  std::string work = mkdirs("work"), gone = mkdirs("work/rdx");
  ASSERT_EQ(0, chmod(gone.c_str(), 0705));
  std::vector<std::string> lines = {line_of(gone)};
  char line[64];
  for (int i = 0; i < 1000000; i++) lines.emplace_back(line, (size_t)snprintf(line, sizeof line, "\\x\\y\\dir%07d", i));
  std::sort(lines.begin(), lines.end());
  std::string big;
  for (const std::string& l : lines) big += l + "\n";
  struct Case {
    const char* what;
    int resource;
    rlim_t most;
    const char* says;
  } cases[] = {
      {"a file size limit", RLIMIT_FSIZE, 1000000, "File too large; it is unchanged\n"
                                                   "vorlix: rdx is made again, as the index could not drop it\n"},
#ifndef VORLIX_SANITIZED  // the sanitizers' runtime reserves more address space than the limit leaves
      {"out of memory", RLIMIT_AS, 20000 * 1024, "vorlix: out of memory\n"},
      {"the index's map refused", RLIMIT_AS, 16000 * 1024, "vorlix: out of memory\n"},
#endif
  };
  for (const Case& c : cases) {
    spit(index, big);
    limits = {{c.resource, c.most}};
    Outcome o = run({"rd", "rdx"}, {}, work);
    limits.clear();
    EXPECT_EQ(1, o.status) << c.what << ": " << o.err;
    EXPECT_NE(std::string::npos, o.err.find(c.says)) << c.what << ": " << o.err;
    struct stat st;
    ASSERT_EQ(0, lstat(gone.c_str(), &st)) << c.what;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.what;
    EXPECT_EQ(0705u, st.st_mode & 07777) << c.what;
    EXPECT_EQ(big, slurp(index)) << c.what;
  }
}

// Memory that runs out while the index is rewritten (a million lines under
// a limit of 20 MB), or before (16 MB: the index's map refused), fails the
// command as the guide says, and leaves neither the temporary file nor the
// lock file beside the index.
TEST_F(ToolSandbox, MemoryRunningOutLeavesNoFileInFlight) {
#ifdef VORLIX_SANITIZED
  GTEST_SKIP() << "the sanitizers' runtime reserves more address space than the limit leaves";
#endif
  std::string work = mkdirs("work"), kept = mkdirs("a/doc"), added = mkdirs("added"), data = mkdirs("data");
  mkdirs("gone/other");  // gone/doc is proven gone, so a lookup of doc prunes
  std::vector<std::string> lines = {line_of(kept), line_of(dir + "/gone/doc")};
  char line[64];
  for (int i = 0; i < 1000000; i++) lines.emplace_back(line, (size_t)snprintf(line, sizeof line, "\\x\\y\\dir%07d", i));
  std::sort(lines.begin(), lines.end());
  std::string at = data + "/index", big;
  for (const std::string& l : lines) big += l + "\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"md", {"md", "new"}},
      {"/forget", {"/forget", kept}},
      {"/add", {"/add", added}},
      {"a lookup that prunes", {"--from-glue=bash", "doc"}},
  };
  for (rlim_t kb : {20000, 16000}) {
    for (const Case& c : cases) {
      spit(at, big);
      limits = {{RLIMIT_AS, kb * 1024}};
      Outcome o = run(c.args, {"VORLIX_INDEX=" + at}, work);
      limits.clear();
      EXPECT_EQ(1, o.status) << c.what << kb << ": " << o.err;
      EXPECT_EQ("vorlix: out of memory\n", o.err) << c.what << kb;
      EXPECT_EQ(std::vector<std::string>{"index"}, names_in(data)) << c.what << kb;
      EXPECT_EQ(big, slurp(at)) << c.what << kb;
    }
  }
  EXPECT_NE(0, access((work + "/new").c_str(), F_OK));
}

// A file size limit (ulimit -f) below the index's size fails the write as
// a full disk does, rather than killing the program mid-write: the index
// unchanged, no temporary or lock file beside it, md's directory taken back.
TEST_F(ToolSandbox, AFileSizeLimitFailsTheWriteAsAFullDiskDoes) {
  std::string work = mkdirs("work"), tree = mkdirs("tree/a"), data = mkdirs("data");
  std::string at = data + "/index", big;
  char line[64];
  for (int i = 0; i < 20000; i++) big.append(line, (size_t)snprintf(line, sizeof line, "\\x\\y\\dir%07d\n", i));
  limits = {{RLIMIT_FSIZE, 100000}};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
  } cases[] = {
      {"md", {"md", "new"}, ""},
      {"/add -", {"/add", "-"}, tree + "\n"},
      {"/scan", {"/scan", "--quiet", dir + "/tree"}, ""},
  };
  for (const Case& c : cases) {
    spit(at, big);
    stdin_text = c.input;
    Outcome o = run(c.args, {"VORLIX_INDEX=" + at}, work);
    EXPECT_EQ(1, o.status) << c.what << ": " << o.err;
    EXPECT_NE(std::string::npos, o.err.find("/index: File too large; it is unchanged\n")) << c.what << ": " << o.err;
    EXPECT_EQ(big, slurp(at)) << c.what;
    EXPECT_EQ(std::vector<std::string>{"index"}, names_in(data)) << c.what;
  }
  EXPECT_NE(0, access((work + "/new").c_str(), F_OK));
  limits.clear();
  stdin_text = "";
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
  struct Case {
    const char* command;
    const char* dir;
    const char* says;
  } refused[] = {
      {"rd", ".", "cannot remove .: it is the current directory"},
      {"md", "a/b/c", "cannot make a/b/c: a does not exist (md makes one directory)"},
      {"rd", "no-such", "cannot remove no-such: No such file or directory"},
  };
  std::string before = slurp(index);
  for (const Case& c : refused) {
    Outcome o = run({c.command, c.dir}, {}, work);
    EXPECT_EQ(1, o.status) << c.command << " " << c.dir;
    EXPECT_EQ(std::string("vorlix: ") + c.says + "\n", o.err) << c.command << " " << c.dir;
  }
  mkdirs("work/a");
  EXPECT_EQ("vorlix: cannot make a/b/c: a/b does not exist (md makes one directory)\n",
            run({"md", "a/b/c"}, {}, work).err);
  EXPECT_EQ(before, slurp(index));
  // rd of a directory the index never held makes no index.
  unlink(index.c_str());
  mkdirs("work/plain");
  EXPECT_EQ(0, run({"rd", "plain"}, {}, work).status);
  EXPECT_NE(0, access(index.c_str(), F_OK)) << "rd made an index";
}

TEST_F(ToolSandbox, VisitsCountAsIndexed) {
  std::string place = mkdirs("went/here");
  spit(index, "\\other\n");
  EXPECT_EQ(0, run({"--visit"}, {}, place).status);
  EXPECT_EQ(line_of(place) + "\n", visited_lines(slurp(index + ".visits")));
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
  EXPECT_EQ(line_of(place) + "\n", visited_lines(slurp(later + ".visits")));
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

// A scan that brings in the whole index takes the recorded visits in with
// the walk's lines: in order, each once, those below the tree the walk did
// not find kept as any visit is.
TEST_F(ToolSandbox, ScanFoldsTheVisitsInAmongTheLinesItFound) {
  mkdirs("tree/a");
  mkdirs("tree/c");
  std::string t = dir + "/tree";
  long long now = (long long)time(NULL);
  std::string at = std::to_string(now) + " ";
  spit(index + ".visits", at + line_of(t + "/b") + "\n" + at + line_of(t + "/a") + "\n" + at + "\\elsewhere\n");
  Outcome o = run({"/scan", t});
  EXPECT_EQ(0, o.status) << o.err;
  std::vector<std::string> want = {"\\elsewhere", line_of(t), line_of(t + "/a"), line_of(t + "/b"),
                                   line_of(t + "/c")};
  std::sort(want.begin(), want.end());
  std::string lines;
  for (const std::string& l : want) lines += l + "\n";
  EXPECT_EQ(lines, slurp(index));
  // Held now, and proven gone: the next scan drops it.
  EXPECT_EQ(0, run({"/scan", t}).status);
  size_t b = lines.find(line_of(t + "/b") + "\n");
  EXPECT_EQ(lines.erase(b, line_of(t + "/b").size() + 1), slurp(index));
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

// Cron mails whatever a scan prints: with --quiet a scan that works says nothing.
TEST_F(ToolSandbox, QuietScanSaysOnlyFailures) {
  std::string t = mkdirs("tree/a");
  Outcome o = run({"/scan", "--quiet", dir + "/tree"});
  EXPECT_EQ(0, o.status);
  EXPECT_EQ("", o.err);
  EXPECT_EQ("", o.out);
  EXPECT_EQ(line_of(dir + "/tree") + "\n" + line_of(t) + "\n", slurp(index));
  Outcome missing = run({"/scan", "--quiet", dir + "/no-such"});
  EXPECT_EQ(1, missing.status);
  EXPECT_NE(std::string::npos, missing.err.find("is not a directory; the index is unchanged"));
}

// Without HOME the index can still be named two ways; the message says both.
// A path too long names the variable that gave it.
TEST_F(ToolSandbox, NoHomeNamesEveryWayToTheIndex) {
  std::string says = "vorlix: cannot tell where the index is: HOME is not set or not absolute;"
                     " set HOME, XDG_DATA_HOME or VORLIX_INDEX\n";
  for (const std::vector<std::string>& env : std::vector<std::vector<std::string>>{
           {"HOME", "VORLIX_INDEX"}, {"HOME=relative", "VORLIX_INDEX"}}) {
    Outcome o = run({"/list", "doc"}, env);
    EXPECT_EQ(1, o.status) << env[0];
    EXPECT_EQ(says, o.err) << env[0];
  }
  // A variable that names the index but names too long a path is named.
  std::string too_long = "/" + std::string(5000, 'x');
  for (const std::vector<std::string>& env : std::vector<std::vector<std::string>>{
           {"VORLIX_INDEX=" + too_long},
           {"XDG_DATA_HOME=" + too_long, "VORLIX_INDEX"},
           {"HOME=" + too_long, "VORLIX_INDEX", "XDG_DATA_HOME"}}) {
    std::string from = env[0].substr(0, env[0].find('='));
    Outcome o = run({"/list", "doc"}, env);
    EXPECT_EQ(1, o.status) << from;
    EXPECT_EQ("vorlix: cannot tell where the index is: " + from +
                  " is too long (the paths of the index's files must be shorter than 4096 bytes)\n",
              o.err);
  }
  std::string doc = mkdirs("w/doc");
  mkdirs("data/vorlix");
  spit(dir + "/data/vorlix/index", line_of(doc) + "\n");
  Outcome o = run({"/list", "doc"}, {"HOME", "VORLIX_INDEX", "XDG_DATA_HOME=" + dir + "/data"});
  EXPECT_EQ(0, o.status) << o.err;
  EXPECT_EQ(doc + "\n", o.out);
}

// Where /proc is not mounted (some containers, chroots) the program finds
// itself as the shell found it, through PATH, and a lookup that would open
// the list says why it cannot.
TEST_F(ToolSandbox, WithoutProc) {
#ifdef VORLIX_SANITIZED
  GTEST_SKIP() << "the sanitizers' runtime reads /proc as the program starts";
#endif
  const std::string unshare = "/usr/bin/unshare";
  const std::string hide_proc = "mount -t tmpfs none /proc && exec \"$@\"";
  if (access(unshare.c_str(), X_OK) != 0 ||
      run({"-rm", "sh", "-c", hide_proc, "sh", "true"}, {}, "", unshare).status != 0)
    GTEST_SKIP() << "no private mount namespace here";
  std::string bin = program.substr(0, program.rfind('/'));
  std::string real = program;
  char buf[4096];
  if (realpath(program.c_str(), buf)) real = buf;
  // The build's folder first: the program is named as the shell found it.
  const std::vector<std::string> on_path = {"PATH=" + bin + ":" + decoys[0].substr(5)};
  std::string a = mkdirs("p/doc"), b = mkdirs("q/doc");
  spit(index, line_of(a) + "\n" + line_of(b) + "\n");
  struct Case {
    std::vector<std::string> words;
    std::string out, err;
    int status;
  } cases[] = {
      {{"vorlix", "init", "bash"}, "'" + real + "' --from-glue=bash", "", 0},
      {{"vorlix", "--from-glue=bash", "/list", "doc"}, a + "\n" + b + "\n", "", 0},
      {{"vorlix", "--from-glue=bash", "doc"}, "",
       "vorlix: 2 directories match, but the list cannot open: there is no /dev/fd to hand them over on"
       " (is /proc mounted?); 'vorlix /list doc' prints them\n",
       1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-rm", "sh", "-c", hide_proc, "sh"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    Outcome o = run(args, on_path, "", unshare);
    EXPECT_EQ(c.status, o.status) << c.words[1] << ": " << o.err;
    if (c.status == 0 && c.words[1] == "init")
      EXPECT_NE(std::string::npos, o.out.find(c.out)) << o.out;
    else
      EXPECT_EQ(c.out, o.out) << c.words[1];
    EXPECT_EQ(c.err, o.err) << c.words[1];
    EXPECT_EQ("", o.fd3) << c.words[1];
  }
}

// A scan told to stop before its new index is in place writes nothing and
// says so; once it is in place the scan has succeeded, whenever the signal
// comes.
TEST_F(ToolSandbox, ScanStatusSaysWhetherTheIndexWasWritten) {
  std::string t = mkdirs("t/a");
  t = dir + "/t";
  const std::string before = "\\kept\n";
  const std::string after = "\\kept\n" + line_of(t) + "\n" + line_of(t + "/a") + "\n";
  struct Case {
    int sig, status;
    bool nohup;
  } cases[] = {{SIGINT, 130, false}, {SIGTERM, 143, false}, {SIGHUP, 129, false}, {SIGHUP, 0, true}};
  for (const Case& c : cases) {
    spit(index, before);
    nohup = c.nohup;
    // Held by us, the lock keeps the scan before its write until the signal.
    std::string lock = index + ".lock";
    int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(0, flock(fd, LOCK_EX));
    pid_t pid = start({"/scan", t});
    bool waiting = false;
    for (int i = 0; i < 1000 && !waiting; i++) {
      // Once the program runs (our lock's descriptor closes at the exec),
      // the lock among its descriptors is its own.
      char exe[4096] = "";
      ssize_t exe_len = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
      bool running = exe_len > 0 && std::string(exe, (size_t)exe_len) == program;
      for (int n = 3; running && n < 64 && !waiting; n++) {
        char link[4096] = "";
        std::string fdp = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(n);
        ssize_t len = readlink(fdp.c_str(), link, sizeof link - 1);
        waiting = len > 0 && std::string(link, (size_t)len) == lock;
      }
      if (!waiting) usleep(10000);
    }
    EXPECT_TRUE(waiting) << "the scan never came to the lock";
    kill(pid, c.sig);
    // The signal is taken (or not) at once; then the scan may go on.
    if (c.nohup) close(fd);
    Outcome o = finish(pid);
    if (!c.nohup) close(fd);
    unlink(lock.c_str());
    EXPECT_EQ(c.status, o.status) << c.sig;
    if (c.nohup) {
      // Started under nohup, the scan keeps SIGHUP ignored and goes on.
      EXPECT_EQ("vorlix: 2 directories indexed\n", o.err);
      EXPECT_EQ(after, slurp(index));
      continue;
    }
    EXPECT_EQ("vorlix: the scan stopped; the index is unchanged\n", o.err) << c.sig;
    EXPECT_EQ(before, slurp(index)) << c.sig;
  }
  nohup = false;
  // Signals at every moment of a scan: whatever the status says is so.
  for (int i = 0; i < 40; i++) {
    spit(index, before);
    pid_t pid = start({"/scan", t});
    usleep((useconds_t)(i * 150));
    kill(pid, i % 2 ? SIGINT : SIGTERM);
    Outcome o = finish(pid);
    if (o.status == 0)
      EXPECT_EQ(after, slurp(index)) << "run " << i;
    else
      EXPECT_EQ(before, slurp(index)) << "run " << i << " ended " << o.status;
  }
}

TEST_F(ToolSandbox, InitAndClearEditOneLine) {
  std::string rc = home + "/.bashrc";
  spit(rc, "export A=1");  // no final line end
  chmod(rc.c_str(), 0640);
  Outcome init = run({"/init", "bash"});
  EXPECT_EQ(0, init.status) << init.err;
  EXPECT_NE(std::string::npos, init.err.find(rc + " now loads vorlix"));
  std::string line = "if [ -x '" + program + "' ]; then eval \"$('" + program +
                     "' init bash)\"; fi  # added by vorlix /init, which ended the line above\n";
  EXPECT_EQ("export A=1\n" + line, slurp(rc));
  EXPECT_NE(std::string::npos, run({"/init", "bash"}).err.find("already loads vorlix"));
  EXPECT_EQ("export A=1\n" + line, slurp(rc));
  EXPECT_EQ(0, run({"/clear", "bash"}).status);
  EXPECT_EQ("export A=1", slurp(rc));
  struct stat st;
  ASSERT_EQ(0, stat(rc.c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  // The shell the glue runs in is the default.
  EXPECT_EQ(0, run({"--from-glue=zsh", "/init"}).status);
  EXPECT_NE(std::string::npos,
            slurp(home + "/.zshrc").find("init zsh)\"; fi  # added by vorlix /init, which made the file"));
  Outcome nu = run({"/init"}, {"SHELL=/usr/bin/nu"});
  EXPECT_EQ(2, nu.status);
  EXPECT_EQ(0u, nu.err.find("vorlix: the login shell nu has no glue; name a shell that has: bash, zsh, "))
      << nu.err;
  // A file /init made goes with /clear, so that zsh's new-user set-up runs again.
  EXPECT_EQ(0, run({"/clear", "zsh"}).status);
  EXPECT_NE(0, access((home + "/.zshrc").c_str(), F_OK));
}

// A start-up file that loads the glue through the user's own line: /init
// adds no second one, /clear says which line it is and leaves it.
TEST_F(ToolSandbox, TheUsersOwnLoadingLineStays) {
  std::string rc = home + "/.bashrc", own = "alias ll=ls\n. /usr/share/vorlix/vorlix.bash\n";
  spit(rc, own);
  Outcome init = run({"/init", "bash"});
  EXPECT_EQ(0, init.status);
  EXPECT_EQ("vorlix: " + rc + " already loads vorlix through a line of its own (line 2); nothing is added\n",
            init.err);
  Outcome clear = run({"/clear", "bash"});
  EXPECT_EQ(1, clear.status);
  EXPECT_EQ("vorlix: " + rc + " loads vorlix through line 2, a line of your own: it is yours to remove\n",
            clear.err);
  EXPECT_EQ(own, slurp(rc));
}

TEST_F(ToolSandbox, InitSaysWhatTheLineNowLoads) {
  std::string rc = home + "/.bashrc";
  struct Case {
    const char* what;
    std::string before;
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {"a new line, --cmd j", "", {"/init", "bash", "--cmd", "j"}, " now loads vorlix as j; it takes effect"},
      {"the same again", "", {"/init", "bash", "--cmd", "j"}, " already loads vorlix as j\n"},
      {"j replaced by vorlix", "", {"/init", "bash"}, " now loads vorlix: its old line is brought up to date"},
      {"a line of the old form",
       "[ -x '" + program + "' ] && eval \"$('" + program + "' init bash)\"  # added by vorlix /init\n",
       {"/init", "bash"},
       " now loads vorlix: its old line is brought up to date; it takes effect in new bash sessions"},
  };
  for (const Case& c : cases) {
    if (!c.before.empty()) spit(rc, c.before);
    Outcome o = run(c.args);
    EXPECT_EQ(0, o.status) << c.what << ": " << o.err;
    EXPECT_NE(std::string::npos, o.err.find(rc + c.said)) << c.what << ": " << o.err;
  }
}

TEST_F(ToolSandbox, ReadOnlyStartupFilesStayAsTheyAre) {
  std::string rc = home + "/.bashrc";
  spit(rc, "export A=1\n");
  chmod(rc.c_str(), 0444);
  for (const char* command : {"/init", "/clear"}) {
    Outcome o = run({command, "bash"});
    EXPECT_EQ(1, o.status) << command << ": " << o.err;
    EXPECT_NE(std::string::npos, o.err.find("is read-only; it is unchanged")) << command << ": " << o.err;
  }
  EXPECT_EQ("export A=1\n", slurp(rc));
}

TEST_F(ToolSandbox, CompletionWords) {
  mkdirs("alpha/doc"), mkdirs("beta/mydocs");
  spit(index, line_of(dir + "/beta/mydocs") + "\n" + line_of(dir + "/alpha/doc") + "\n");
  EXPECT_EQ("doc\nmydocs\n", run({"--complete", "DOC"}).out);
  EXPECT_EQ("/scan\n", run({"--complete", "/s"}).out);
  EXPECT_EQ("--quiet\n", run({"--complete", "/scan", "--q"}).out);
  // Each word that takes a shell offers each shell.
  for (const char* command : {"init", "/init", "/clear"}) {
    EXPECT_EQ("bash\n", run({"--complete", command, "b"}).out) << command;
    EXPECT_EQ("fish\n", run({"--complete", command, "f"}).out) << command;
    EXPECT_EQ("mksh\n", run({"--complete", command, "m"}).out) << command;
    EXPECT_EQ("bash\nzsh\nfish\nsh\ndash\nksh\nmksh\nelvish\nxonsh\ntcsh\n", run({"--complete", command, ""}).out) << command;
  }
  EXPECT_EQ("/e\n", run({"--complete", "doc", "/"}).out);
  EXPECT_EQ("/forget\n", run({"--complete", "/f"}).out);
  // The last word is completed under the earlier ones.
  EXPECT_EQ("doc\n", run({"--complete", "alpha", "DO"}).out);
  EXPECT_EQ("mydocs\n", run({"--complete", "beta", "do"}).out);
  EXPECT_EQ("", run({"--complete", "beta", "alpha", "do"}).out);
  EXPECT_EQ("doc\nmydocs\n", run({"--complete", "/list", "do"}).out);
  EXPECT_EQ("doc\nmydocs\n", run({"--complete", "/list", "--scores", "do"}).out);
  EXPECT_EQ("/e\n", run({"--complete", "alpha", "doc", "/"}).out);
  EXPECT_EQ("", run({"--complete", "md", "do"}).out);
  // For bash: quoted as words for the line, cut after the start bash keeps
  // apart (offers without that start are left out).
  mkdirs("c/key:value"), mkdirs("c/key:v w"), mkdirs("c/akey:v"), mkdirs("c/$(x)");
  spit(index, line_of(dir + "/c/key:value") + "\n" + line_of(dir + "/c/key:v w") + "\n" +
                  line_of(dir + "/c/akey:v") + "\n" + line_of(dir + "/a/doc") + "\n" +
                  line_of(dir + "/c/$(x)") + "\n");
  EXPECT_EQ("key:v\\ w\nkey:value\nakey:v\n", run({"--complete=bash", "", "key:v"}).out);
  EXPECT_EQ("v\\ w\nvalue\n", run({"--complete=bash", "key:", "key:v"}).out);
  EXPECT_EQ("\\$\\(x\\)\n", run({"--complete=bash", "", "$("}).out);
  EXPECT_EQ("bash\n", run({"--complete=bash", "", "init", "b"}).out);
  EXPECT_EQ("/e\n", run({"--complete=bash", "", "doc", "/"}).out);
}

// /forget takes entries out of the index and the visits, never the
// directories; /add brings existing ones in by their real path, reading
// standard input for -, where lines that name no directory are counted.
TEST_F(ToolSandbox, ForgetAndAddChangeOnlyTheIndex) {
  std::string a = mkdirs("t/alpha/deep"), b = mkdirs("t/beta"), ab = mkdirs("t/alphabet");
  std::string alpha = dir + "/t/alpha";
  spit(index, line_of(alpha) + "\n" + line_of(a) + "\n" + line_of(ab) + "\n" + line_of(b) + "\n" +
                  line_of(dir + "/gone/x") + "\n");
  spit(index + ".visits", line_of(a) + "\n");
  // An empty word, and the .. of a path that is gone, take nothing out.
  for (const std::string& word : {std::string(""), dir + "/t/no-such/.."}) {
    Outcome refused = run({"/forget", word}, {}, dir + "/t");
    EXPECT_EQ(1, refused.status) << word;
    EXPECT_NE(std::string::npos, refused.err.find(word.empty() ? "an empty word names no directory"
                                                               : "so its .. cannot be followed"))
        << refused.err;
  }
  Outcome forget = run({"/forget", "t/alpha/", dir + "/gone/./x"}, {}, dir);
  EXPECT_EQ(0, forget.status) << forget.err;
  EXPECT_EQ("vorlix: 3 directories taken out of the index\n", forget.err);
  EXPECT_EQ(line_of(ab) + "\n" + line_of(b) + "\n", slurp(index));
  EXPECT_EQ("", slurp(index + ".visits"));
  struct stat st;
  EXPECT_EQ(0, stat(a.c_str(), &st));
  Outcome again = run({"/forget", alpha});
  EXPECT_EQ(1, again.status);
  EXPECT_EQ("vorlix: nothing at or below " + alpha + " is in the index\n", again.err);

  // zoxide's list, autojump's paths: one a line, some gone.
  mkdirs("link-target");
  ASSERT_EQ(0, symlink((dir + "/link-target").c_str(), (dir + "/link").c_str()));
  spit(dir + "/plain-file", "");
  stdin_text = alpha + "\n" + dir + "/no/such\n\n" + "t/alpha/deep\n" + dir + "/link\n" + dir + "/plain-file\n" + b;
  Outcome add = run({"/add", "-", "t/beta"}, {}, dir);
  // The lines that named no directory fail the import.
  EXPECT_EQ(1, add.status) << add.err;
  EXPECT_EQ("vorlix: 2 lines of standard input named no directory and were skipped\n"
            "vorlix: 1 was in the index already\n"
            "vorlix: 3 directories added to the index\n",
            add.err);
  EXPECT_EQ(line_of(dir + "/link-target") + "\n" + line_of(alpha) + "\n" + line_of(a) + "\n" + line_of(ab) +
                "\n" + line_of(b) + "\n",
            slurp(index));
  stdin_text = "";
  Outcome missing = run({"/add", dir + "/no/such", b});
  EXPECT_EQ(1, missing.status);
  EXPECT_EQ("vorlix: cannot add " + dir + "/no/such: No such file or directory\n"
            "vorlix: 1 was in the index already\n"
            "vorlix: 0 directories added to the index\n",
            missing.err);
  // A list written with CR LF adds as one with LF; every line in the index
  // already (an import run again) succeeds.
  stdin_text = b + "\r\n" + alpha + "\r\n";
  struct stat before, names_before, after, names_after;
  ASSERT_EQ(0, stat(index.c_str(), &before));
  ASSERT_EQ(0, stat((index + ".names").c_str(), &names_before));
  Outcome crlf = run({"/add", "-"});
  EXPECT_EQ(0, crlf.status) << crlf.err;
  EXPECT_EQ("vorlix: 2 were in the index already\nvorlix: 0 directories added to the index\n", crlf.err);
  // Nothing added, nothing written: the index and its names file as they were.
  ASSERT_EQ(0, stat(index.c_str(), &after));
  ASSERT_EQ(0, stat((index + ".names").c_str(), &names_after));
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_EQ(names_before.st_ino, names_after.st_ino);
  stdin_text = "";
}

// /add - reads its list a piece at a time: a line longer than any path is
// skipped with its number (a line not added: status 1) and the lines after
// it still count; a NUL byte
// means the input is no list of paths and changes nothing; memory stays
// bounded whatever comes (a line of 100 MB, /dev/zero) under a limit far
// below it.
TEST_F(ToolSandbox, AddFromStandardInputKeepsMemoryBounded) {
  std::string a = mkdirs("a"), b = mkdirs("b");
  std::string feed_huge = "{ echo '" + a + "'; head -c 100000000 /dev/zero | tr '\\0' x; echo; echo '" + b + "'; }";
  struct Case {
    const char* what;
    std::string input;  // standard input, or "" when `feed` gives it
    std::string feed;   // a shell command whose output is standard input, under a memory limit
    int status;
    std::string said;
    bool added;  // a and b come in
  } cases[] = {
      {"a line too long, one as long as a path can be", a + "\n" + std::string(4097, 'x') + "\n" + b + "\r\n" +
           std::string(4096, 'y') + "\n", "", 1,
       "vorlix: line 2 of standard input is longer than 4096 bytes; it is skipped\n"
       "vorlix: 1 line of standard input named no directory and was skipped\n"
       "vorlix: 2 directories added to the index\n", true},
      {"a NUL byte", a + "\n" + b + "\n" + std::string("\\x\0y\n", 5) + b + "\n", "", 1,
       "vorlix: line 3 of standard input holds a NUL byte, which no path holds; the index is unchanged\n", false},
      {"a line of 100 MB", "", feed_huge, 1,
       "vorlix: line 2 of standard input is longer than 4096 bytes; it is skipped\n"
       "vorlix: 2 directories added to the index\n", true},
      {"/dev/zero", "", "cat /dev/zero", 1,
       "vorlix: line 1 of standard input holds a NUL byte, which no path holds; the index is unchanged\n", false},
  };
  for (const Case& c : cases) {
    spit(index, "\\old\n");
    std::string prog;
    if (!c.feed.empty()) {
#ifdef VORLIX_SANITIZED
      continue;  // the sanitizers' runtime reserves more address space than any limit here
#endif
      prog = dir + "/limited";
      spit(prog, "#!/bin/sh\n" + c.feed + " | (ulimit -v 60000; exec '" + program + "' \"$@\")\n");
      chmod(prog.c_str(), 0755);
    }
    stdin_text = c.input;
    Outcome o = run({"/add", "-"}, {}, "", prog);
    EXPECT_EQ(c.status, o.status) << c.what << ": " << o.err;
    EXPECT_EQ(c.said, o.err) << c.what;
    EXPECT_EQ(c.added ? "\\old\n" + line_of(a) + "\n" + line_of(b) + "\n" : "\\old\n", slurp(index)) << c.what;
  }
  stdin_text = "";
}

// Once the index is renamed into place the command has succeeded: memory
// that runs out while the names file is made (a million lines, a thousand
// names, under a limit that the index's own rewrite fits in) drops the old
// names file and the lock file, and the command ends with status 0.
TEST_F(ToolSandbox, MemoryRunningOutAfterTheIndexIsWrittenIsNoFailure) {
#ifdef VORLIX_SANITIZED
  GTEST_SKIP() << "the sanitizers' runtime reserves more address space than the limit leaves";
#endif
  std::string first = mkdirs("first"), added = mkdirs("added");
  std::string big;
  char line[64];
  for (int i = 0; i < 1000000; i++)
    big.append(line, (size_t)snprintf(line, sizeof line, "\\x\\p%03d\\d%04d\n", i / 5000, i % 5000));
  spit(index, big);
  ASSERT_EQ(0, run({"/add", first}).status);
  ASSERT_EQ(0, access((index + ".names").c_str(), F_OK)) << "the names file to be dropped";
  std::string prog = dir + "/limited";
  spit(prog, "#!/bin/sh\nulimit -v 70000; exec '" + program + "' \"$@\"\n");
  chmod(prog.c_str(), 0755);
  Outcome o = run({"/add", added}, {}, "", prog);
  EXPECT_EQ(0, o.status) << o.err;
  EXPECT_EQ("vorlix: out of memory after the index was written; its names file will be made again\n", o.err);
  std::string now = slurp(index);
  EXPECT_NE(std::string::npos, now.find(line_of(added) + "\n"));
  EXPECT_EQ(big.size() + line_of(first).size() + line_of(added).size() + 2, now.size());
  EXPECT_NE(0, access((index + ".names").c_str(), F_OK));
  EXPECT_NE(0, access((index + ".lock").c_str(), F_OK));
}

// Run at a terminal without the glue, a lookup prints the path and says
// that the shell stayed, with the line that loads the glue for the shell
// that ran it, else for $SHELL.
TEST_F(ToolSandbox, WithoutTheGlueAtATerminalSaysTheShellStayed) {
  std::string doc = mkdirs("w/doc");
  spit(index, line_of(doc) + "\n");
  std::string stays = "vorlix: the shell did not move: vorlix ran without its shell glue; load it with ";
  std::string then = ", or start a new shell after vorlix /init\n";
  struct Case {
    std::vector<std::string> env;
    std::string load;
  } cases[] = {
      {{"SHELL=/bin/bash"}, "eval \"$(vorlix init bash)\""},
      {{"SHELL=/usr/bin/zsh"}, "eval \"$(vorlix init zsh)\""},
      {{"SHELL=/usr/local/bin/fish"}, "vorlix init fish | source"},
      {{"SHELL=/bin/mksh-static"}, "eval \"$(vorlix init sh)\""},
  };
  stdout_tty = true;
  for (const Case& c : cases) {
    Outcome o = run({"doc"}, c.env);
    EXPECT_EQ(0, o.status);
    EXPECT_EQ(doc + "\r\n", o.out);
    EXPECT_EQ(stays + c.load + then, o.err);
  }
  // Neither the program that ran it nor $SHELL has glue.
  const std::string nowhere =
      "vorlix: the shell did not move: vorlix ran without its shell glue; vorlix --help says how to load it\n";
  EXPECT_EQ(nowhere, run({"doc"}, {"SHELL=/bin/nosuch"}).err);
  EXPECT_EQ(nowhere, run({"doc"}, {"SHELL"}).err);
  // The shell that ran it, whatever $SHELL says; the POSIX shells load sh's.
  struct Parent {
    const char* shell;
    std::vector<std::string> words;  // after the shell's path: a line that runs the program named last
    std::string load;
  } parents[] = {
      {"dash", {"-c", "\"$0\" doc; :"}, "eval \"$(vorlix init sh)\""},
      {"ksh93", {"-c", "\"$0\" doc; :"}, "eval \"$(vorlix init sh)\""},
      {"mksh", {"-c", "\"$0\" doc; :"}, "eval \"$(vorlix init sh)\""},
      {"bash", {"-c", "\"$0\" doc; :"}, "eval \"$(vorlix init bash)\""},
      {"zsh", {"-f", "-c", "\"$0\" doc; :"}, "eval \"$(vorlix init zsh)\""},
      {"fish", {"--no-config", "-c", "command $argv[1] doc; true"}, "vorlix init fish | source"},
      {"elvish", {"-norc", "-c", "try { (external $args[0]) doc } catch { }; nop"},
       "eval (vorlix init elvish | slurp)"},
      {"tcsh", {"-f", "-c", "$argv[1]:q doc; echo >/dev/null"}, "eval \"`vorlix init tcsh`\""},
      // xonsh is python's script: the hint reads which. (It takes no
      // words after its line: the program is named in it, as @P@.)
      {"xonsh", {"--no-rc", "-c", "import subprocess; subprocess.run(['@P@', 'doc'])"},
       "execx($(vorlix init xonsh), 'exec', __xonsh__.ctx, filename='vorlix')"},
  };
  for (const Parent& p : parents) {
    std::string shell = access(("/usr/bin/" + std::string(p.shell)).c_str(), X_OK) == 0
                            ? "/usr/bin/" + std::string(p.shell)
                            : "/bin/" + std::string(p.shell);
    std::vector<std::string> words = p.words;
    for (std::string& w : words)
      if (w.find("@P@") != std::string::npos) w.replace(w.find("@P@"), 3, program);
    words.push_back(program);
    EXPECT_EQ(stays + p.load + then, run(words, {"SHELL=/usr/bin/nosuch"}, "", shell).err) << p.shell;
  }
  EXPECT_EQ(stays + "eval \"$(vorlix init bash)\"" + then, run({dir + "/w"}, {"SHELL=/bin/bash"}).err);  // a path too
  EXPECT_EQ("", run({"--from-glue=bash", "doc"}).err);
  stdout_tty = false;
  Outcome captured = run({"doc"});  // cd "$(vorlix doc)"
  EXPECT_EQ(doc + "\n", captured.out);
  EXPECT_EQ("", captured.err);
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
    NamesHeader h;
    ASSERT_GE(bytes.size(), sizeof h);
    memcpy(&h, bytes.data(), sizeof h);
    EXPECT_EQ((uint64_t)st.st_ino, h.ino);
    EXPECT_EQ((uint64_t)st.st_size, h.size);
    EXPECT_EQ(st.st_mtim.tv_nsec, h.mtime_nsec);
    EXPECT_EQ(st.st_ctim.tv_sec, h.ctime_sec);
    EXPECT_EQ(st.st_ctim.tv_nsec, h.ctime_nsec);
    // Made from the pieces a merge wrote or from the whole, it is what a build of the whole index gives.
    std::string data = slurp(index);
    NamesImage whole;
    ASSERT_EQ(NAMES_BUILT, names_build_whole(data.data(), data.size(), &whole));
    names_image_stamp(&whole, st);
    EXPECT_EQ(std::string(whole.data.get(), whole.len), bytes);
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
  mkdirs("t/gone/other");  // so that t/gone/doc, once removed, is proven gone
  ASSERT_EQ(0, run({"/scan", dir + "/t"}).status);
  in_step("a scan");
  mkdirs("t/c/src/deep"), rmdir((dir + "/t/b/docs").c_str());
  ASSERT_EQ(0, run({"/scan", dir + "/t/c"}).status);
  ASSERT_EQ(0, run({"/scan", dir + "/t/b"}).status);
  in_step("a rescan of a subtree");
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

// A lookup that finds the names file unusable answers by reading the index,
// then has the file made again in a process of its own, which a signal
// to the lookup's process group does not reach.
class NamesRebuild : public ToolSandbox {
 protected:
  std::string names, target;

  // An index of a few MB (written by hand, so with no names file) with one
  // real directory in it.
  void SetUp() override {
    ToolSandbox::SetUp();
    names = index + ".names";
    target = mkdirs("t/tax/invoices");
    std::string data;
    for (int i = 0; i < 60000; i++) data += line_of(dir + "/c/" + std::to_string(i * 7919 % 60000) + "-cache") + "\n";
    data += line_of(target) + "\n";
    spit(index, data);
  }

  bool names_in_step() {
    struct stat st;
    return stat(index.c_str(), &st) == 0 && names_file_sound(index.c_str(), st);
  }

  // Waits up to 60 s for the names file to name the index as it stands and
  // for the rebuild to let the lock go (its file is in place a moment
  // before). The rebuild runs at the lowest priority: on a busy machine it
  // waits its turn.
  bool remade() {
    std::string lock = index + ".lock";
    auto done = [&] { return names_in_step() && access(lock.c_str(), F_OK) != 0; };
    for (int i = 0; i < 6000 && !done(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  }

  void look_up() {
    Outcome o = run({"/list", "invoices"});
    EXPECT_EQ(0, o.status) << o.err;
    EXPECT_EQ(target + "\n", o.out);
  }
};

TEST_F(NamesRebuild, MissingStaleDamagedOrCopiedIsMadeAgain) {
  look_up();
  ASSERT_TRUE(remade()) << "missing";
  std::string good = slurp(names);
  struct Case {
    const char* what;
    std::function<void()> spoil;
  } cases[] = {
      {"stale: the index written again by hand", [&] { spit(index, slurp(index)); }},
      {"damaged", [&] {
         // A byte in every block, so that whatever the lookup reads is found out.
         std::string bad = good;
         for (size_t at = sizeof(NamesHeader) + 1; at < bad.size(); at += NAMES_BLOCK) bad[at] ^= 1;
         spit(names, bad);
       }},
      {"made for a copy of the index", [&] {
         std::string data = slurp(index);
         unlink(index.c_str());
         spit(index, data);
         spit(names, good);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    ASSERT_FALSE(names_in_step());
    look_up();
    EXPECT_TRUE(remade());
    look_up();
  }
}

TEST_F(NamesRebuild, NoneIsStartedWhileTheLockIsHeld) {
  std::string lock = index + ".lock";
  int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, flock(fd, LOCK_EX));
  look_up();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ("(missing)", file_bytes(names));
  close(fd);
  unlink(lock.c_str());
}

TEST_F(NamesRebuild, HangupAndInterruptOfTheShellDoNotReachIt) {
  pid_t pid = start({"/list", "invoices"});
  Outcome o = finish(pid);
  EXPECT_EQ(0, o.status);
  // The lookup ran in a session of its own, as a shell's job does: what
  // the shell's terminal would send goes to that group.
  kill(-pid, SIGHUP);
  kill(-pid, SIGINT);
  EXPECT_TRUE(remade());
}

// The pids of the live session leaders that run `program` with `index`
// as their index: the rebuilds a lookup started (the lookup itself is gone).
std::vector<pid_t> detached_with(const std::string& program, const std::string& index) {
  std::vector<pid_t> found;
  DIR* d = opendir("/proc");
  if (!d) return found;
  while (struct dirent* e = readdir(d)) {
    pid_t p = atoi(e->d_name);
    if (p <= 0 || p == getpid()) continue;
    std::string at = "/proc/" + std::string(e->d_name);
    std::string cmd = slurp(at + "/cmdline"), env = slurp(at + "/environ");
    if (cmd.compare(0, program.size() + 1, program + std::string(1, '\0')) == 0 &&
        env.find(std::string(1, '\0') + "VORLIX_INDEX=" + index + std::string(1, '\0')) != std::string::npos &&
        getsid(p) == p)
      found.push_back(p);
  }
  closedir(d);
  return found;
}

TEST_F(NamesRebuild, KilledItLeavesTheIndexAsItWas) {
  // Large enough that the rebuild is still running when it is looked for.
  std::string data;
  for (int i = 0; i < 1500000; i++) data += line_of(dir + "/c/" + std::to_string(i) + "-x") + "\n";
  data += line_of(target) + "\n";
  spit(index, data);
  look_up();
  std::vector<pid_t> rebuilds = detached_with(VORLIX_PATH, index);
  EXPECT_EQ(1u, rebuilds.size());
  for (pid_t p : rebuilds) kill(p, SIGKILL);
  EXPECT_EQ(data, slurp(index));
  look_up();
  EXPECT_TRUE(remade());
  EXPECT_EQ(data, slurp(index));
}

}  // namespace

namespace {

// The lines of a use store, each "RANK TIME LINE", as rank and line with
// the time checked to lie in [from, to]; the marks of folds are no uses.
std::string uses_in(const std::string& text, long long from, long long to) {
  std::string out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("folded ", 0) == 0) continue;
    size_t a = l.find(' '), b = l.find(' ', a + 1);
    long long when = atoll(l.substr(a + 1, b - a - 1).c_str());
    EXPECT_TRUE(when >= from && when <= to) << l;
    out += l.substr(0, a) + l.substr(b) + "\n";
  }
  return out;
}

}  // namespace

// The hook's visits carry their time, and the fold counts them in the use
// store, lines of the older form as made at the fold; /forget, rd and a
// lookup that finds a directory gone take its uses out; with
// VORLIX_NO_VISITS=1 nothing is counted.
TEST_F(ToolSandbox, TheUseStoreCountsVisits) {
  std::string a = mkdirs("u/a/src"), b = mkdirs("u/b/src"), gone = mkdirs("u/gone/src");
  std::string store = index + ".uses";
  spit(index, line_of(a) + "\n" + line_of(b) + "\n" + line_of(gone) + "\n");
  long long start = (long long)time(NULL);
  for (int i = 0; i < 3; i++) ASSERT_EQ(0, run({"--visit"}, {}, b).status);
  ASSERT_EQ(0, run({"--visit"}, {}, gone).status);
  ASSERT_EQ(0, run({"--visit"}, {"VORLIX_NO_VISITS=1"}, a).status);
  // A log the hook of an older glue wrote.
  std::ofstream(index + ".visits", std::ios::app) << line_of(a) << "\n";
  EXPECT_EQ(0, run({"md", dir + "/u/new"}).status);
  EXPECT_EQ("", slurp(index + ".visits"));
  long long now = (long long)time(NULL);
  EXPECT_EQ("1 " + line_of(a) + "\n3 " + line_of(b) + "\n1 " + line_of(gone) + "\n",
            uses_in(slurp(store), start, now));
  struct stat st;
  ASSERT_EQ(0, stat(store.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 07777);

  // Proven gone by a lookup (its folder is there, and not empty): out of
  // the index and the store.
  mkdirs("u/gone/kept");
  ASSERT_EQ(0, system(("rmdir '" + gone + "'").c_str()));
  run({"src"});
  EXPECT_EQ(std::string::npos, slurp(store).find(line_of(gone)));
  EXPECT_EQ(0, run({"rd", a}).status);
  EXPECT_EQ(0, run({"/forget", dir + "/u/b"}).status);
  EXPECT_EQ("", slurp(store));
}

// A lookup's order: a name equal to NAME first, then the use score (rank
// weighed by how lately: x4 within the hour, x2 the day, x0.5 the week,
// x0.25 before), then the engine's order; /list --scores shows the score.
TEST_F(ToolSandbox, LookupsOrderByUse) {
  std::vector<std::string> d;
  for (const char* rel : {"o/src", "o/x/src", "o/y/src", "o/z/src", "o/srcs", "o/mysrc", "o/old/src"}) d.push_back(mkdirs(rel));
  std::string lines;
  for (const std::string& p : d) lines += line_of(p) + "\n";
  spit(index, lines);
  long long now = (long long)time(NULL);
  auto use = [&](int rank, long long ago, const std::string& p) {
    return std::to_string(rank) + " " + std::to_string(now - ago) + " " + line_of(p) + "\n";
  };
  spit(index + ".uses", use(1, 60, d[1]) + use(1, 7200, d[2]) + use(9, 30 * 86400, d[4]) + use(5, 3 * 86400, d[5]) +
                            use(3, 3 * 86400, d[6]));
  // Not yet folded: one more use of z, now.
  spit(index + ".visits", std::to_string(now) + " " + line_of(d[3]) + "\n");
  Outcome o = run({"/list", "--scores", "src"});
  EXPECT_EQ(0, o.status) << o.err;
  // Equal names: x (4), z (4, then the engine's order), y (2), old (1.5), o/src (0);
  // then mysrc (2.5) before srcs (2.25), where the engine has it after.
  EXPECT_EQ("4 " + d[1] + "\n4 " + d[3] + "\n2 " + d[2] + "\n1.5 " + d[6] + "\n0 " + d[0] + "\n2.5 " + d[5] +
                "\n2.25 " + d[4] + "\n",
            o.out);
  std::string plain;
  for (size_t i : {1, 3, 2, 6, 0, 5, 4}) plain += d[i] + "\n";
  EXPECT_EQ(plain, run({"/list", "src"}).out);
  // A name offered by the best score among its directories.
  EXPECT_EQ("src\nmysrc\nsrcs\n", run({"--complete", "sr"}).out);
}

// The glue's --jump goes to the first of the order when it was used more
// than every other candidate; otherwise (no uses, a tie) the list opens,
// here with no terminal to open on. NAMEi's --always-list always lists,
// for one match too, and every directory when no name is given; the
// --no-jump of glue loaded before lists as it did.
TEST_F(ToolSandbox, JumpGoesToAClearFavourite) {
  std::string a = mkdirs("j/a/src"), b = mkdirs("j/b/src"), only = mkdirs("j/only");
  spit(index, line_of(a) + "\n" + line_of(b) + "\n" + line_of(only) + "\n");
  long long now = (long long)time(NULL);
  struct Case {
    const char* what;
    std::string uses;
    std::vector<std::string> args;
    std::string fd3;  // empty: the list was to open
  } cases[] = {
      {"no uses", "", {"--from-glue=bash", "--jump", "src"}, ""},
      {"a tie", "2 " + std::to_string(now) + " " + line_of(a) + "\n2 " + std::to_string(now) + " " + line_of(b) + "\n",
       {"--from-glue=bash", "--jump", "src"}, ""},
      {"b used more", "1 " + std::to_string(now) + " " + line_of(a) + "\n2 " + std::to_string(now) + " " + line_of(b) + "\n",
       {"--from-glue=bash", "--jump", "src"}, b + "\nvorlix-cd"},
      {"without --jump", "5 " + std::to_string(now) + " " + line_of(b) + "\n", {"--from-glue=bash", "src"}, ""},
      {"NAMEi", "5 " + std::to_string(now) + " " + line_of(b) + "\n", {"--from-glue=bash", "--jump", "--always-list", "src"}, ""},
      {"older NAMEi", "5 " + std::to_string(now) + " " + line_of(b) + "\n", {"--from-glue=bash", "--jump", "--no-jump", "src"}, ""},
      {"one match", "", {"--from-glue=bash", "--jump", "only"}, only + "\nvorlix-cd"},
      {"one match, NAMEi", "", {"--from-glue=bash", "--jump", "--always-list", "only"}, ""},
      {"NAMEi alone", "", {"--from-glue=bash", "--jump", "--always-list"}, ""},
  };
  for (const Case& c : cases) {
    spit(index + ".uses", c.uses);
    Outcome o = run(c.args);
    EXPECT_EQ(c.fd3, o.fd3) << c.what;
    EXPECT_EQ(c.fd3.empty() ? 1 : 0, o.status) << c.what << ": " << o.err;
  }
}

// Folders below the current directory that the index does not hold are
// candidates too (one level, hidden ones only for a name with a dot first,
// no symlinks); one gone to is indexed. vorlix - of a directory that is
// gone says so and looks nothing up.
TEST_F(ToolSandbox, NewFoldersBelowAndAGonePrevious) {
  std::string w = mkdirs("w"), other = mkdirs("elsewhere/plainmkx");
  mkdirs("w/plainmk/deep/plainmk2");
  mkdirs("w/.hidmk");
  ASSERT_EQ(0, symlink(other.c_str(), (w + "/linkmk").c_str()));
  spit(index, line_of(dir + "/elsewhere") + "\n");
  struct Case {
    const char* name;
    std::string fd3;
  } alone[] = {
      {"plainmk", w + "/plainmk\nvorlix-cd"},
      {"hidmk", ""},
      {".hidmk", w + "/.hidmk\nvorlix-cd"},
      {"linkmk", ""},
      {"plainmk2", ""},
  };
  for (const Case& c : alone) {
    Outcome o = run({"--from-glue=bash", c.name}, {}, w);
    EXPECT_EQ(c.fd3, o.fd3) << c.name << ": " << o.err;
  }
  EXPECT_EQ(line_of(dir + "/elsewhere") + "\n" + line_of(w + "/.hidmk") + "\n" + line_of(w + "/plainmk") + "\n",
            slurp(index));
  // Beside an indexed match: both on the list, and no jump without uses.
  spit(index, line_of(other) + "\n");
  mkdirs("w/plainmkx");
  EXPECT_EQ(other + "\n" + w + "/plainmkx\n", run({"/list", "plainmkx"}, {}, w).out);
  EXPECT_EQ(1, run({"--from-glue=bash", "--jump", "plainmkx"}, {}, w).status);
  EXPECT_EQ(line_of(other) + "\n", slurp(index));

  Outcome back = run({"-"}, {"OLDPWD=" + dir + "/no-more"}, w);
  EXPECT_EQ(1, back.status);
  EXPECT_EQ("vorlix: the previous directory " + dir + "/no-more no longer exists\n", back.err);
  EXPECT_EQ("", back.out);
}

// zoxide query -l -s prints each directory after its rank: /add - takes the
// rank into the use store, replacing what it had, with its last use now,
// so that the order zoxide had stays; running the import again succeeds,
// and says the ranks were set though it adds nothing.
TEST_F(ToolSandbox, AddTakesRankedLines) {
  std::string a = mkdirs("r/a"), b = mkdirs("r/b"), c = mkdirs("r/c");
  spit(index, line_of(a) + "\n");
  spit(index + ".uses", "40 1000 " + line_of(a) + "\n3 1000 " + line_of(c) + "\n");
  stdin_text = "   8 " + a + "\n12.5 " + b + "\n" + c + "\n";
  for (int round = 0; round < 2; round++) {
    long long start = (long long)time(NULL);
    Outcome o = run({"/add", "-"});
    EXPECT_EQ(0, o.status) << o.err;
    EXPECT_EQ(round ? "vorlix: 3 were in the index already\nvorlix: 0 directories added to the index\nvorlix: 2 ranks set\n"
                    : "vorlix: 1 was in the index already\nvorlix: 2 directories added to the index\nvorlix: 2 ranks set\n",
              o.err);
    std::string store = slurp(index + ".uses");
    std::string when = store.substr(2, store.find(' ', 2) - 2);
    EXPECT_GE(atoll(when.c_str()), start);
    EXPECT_LE(atoll(when.c_str()), (long long)time(NULL));
    EXPECT_EQ("8 " + when + " " + line_of(a) + "\n12.5 " + when + " " + line_of(b) + "\n3 1000 " + line_of(c) + "\n",
              store);
  }
  stdin_text = "";
  EXPECT_EQ(line_of(a) + "\n" + line_of(b) + "\n" + line_of(c) + "\n", slurp(index));
  EXPECT_EQ(b + "\n" + a + "\n" + c + "\n", run({"/list", "*"}).out);
}

// A use store not ours (a FIFO, a link to a device) costs only the uses
// counted there: a lookup still lists, a visit not yet folded still first;
// a fold still writes the index;
// each says so once and leaves the file as it is.
TEST_F(ToolSandbox, AUseStoreNotOursIsSkippedOnce) {
  std::string a = mkdirs("s/a/doc"), b = mkdirs("s/b/doc"), work = mkdirs("work");
  std::string store = index + ".uses";
  struct Case {
    const char* what;
    int (*plant)(const std::string& store);
  } cases[] = {
      {"a FIFO", [](const std::string& s) { return mkfifo(s.c_str(), 0600); }},
      {"a link to /dev/zero", [](const std::string& s) { return symlink("/dev/zero", s.c_str()); }},
  };
  for (const Case& c : cases) {
    unlink(store.c_str());
    ASSERT_EQ(0, c.plant(store)) << c.what;
    struct stat planted;
    ASSERT_EQ(0, lstat(store.c_str(), &planted)) << c.what;
    auto once = [&](const Outcome& o) {
      size_t at = o.err.find(store);
      return at != std::string::npos && o.err.find(store, at + 1) == std::string::npos;
    };
    spit(index, line_of(a) + "\n" + line_of(b) + "\n");
    ASSERT_EQ(0, run({"--visit"}, {}, b).status);
    Outcome list = run({"/list", "doc"});
    EXPECT_EQ(0, list.status) << c.what;
    EXPECT_EQ(b + "\n" + a + "\n", list.out) << c.what;
    EXPECT_TRUE(once(list)) << c.what << ": " << list.err;
    Outcome md = run({"md", "new"}, {}, work);
    EXPECT_EQ(0, md.status) << c.what << ": " << md.err;
    EXPECT_TRUE(once(md)) << c.what << ": " << md.err;
    EXPECT_EQ(line_of(a) + "\n" + line_of(b) + "\n" + line_of(work + "/new") + "\n", slurp(index)) << c.what;
    EXPECT_EQ("", slurp(index + ".visits")) << c.what;
    struct stat after;
    ASSERT_EQ(0, lstat(store.c_str(), &after)) << c.what;
    EXPECT_EQ(planted.st_ino, after.st_ino) << c.what;
    rmdir((work + "/new").c_str());
  }
}

// A lookup folds a long visits log into the index and the use store, so
// that a user who never scans does not read an ever longer log.
TEST_F(ToolSandbox, ALookupFoldsALongVisitsLog) {
  std::string a = mkdirs("f/a/src"), b = mkdirs("f/b/src");
  spit(index, line_of(a) + "\n");
  std::string log, line = "1767500000 " + line_of(b) + "\n";
  while (log.size() <= 256 * 1024) log += line;
  size_t visits = log.size() / line.size();
  spit(index + ".visits", log);
  EXPECT_EQ(b + "\n" + a + "\n", run({"/list", "src"}).out);
  EXPECT_EQ(log, slurp(index + ".visits")) << "/list writes nothing";
  run({"src"});
  EXPECT_EQ("", slurp(index + ".visits"));
  EXPECT_EQ(line_of(a) + "\n" + line_of(b) + "\n", slurp(index));
  EXPECT_EQ(std::to_string(visits) + " " + line_of(b) + "\n", uses_in(slurp(index + ".uses"), 1767500000, 1767500000));
  EXPECT_EQ(b + "\n" + a + "\n", run({"/list", "src"}).out);
}

// A lookup never waits for the lock: where another holds it, the visits
// fold and the new folder gone to are left, silently, and a later lookup
// does them. (Waiting, it would give up after 10 s with a message.)
TEST_F(ToolSandbox, ALookupLeavesItsWritesWhenTheLockIsBusy) {
  // The visits are of another name, so that the lookup has one candidate.
  std::string a = mkdirs("f/a/src"), b = mkdirs("f/b/lib"), work = mkdirs("work"), fresh = mkdirs("work/fresh");
  std::string log, line = "1767500000 " + line_of(b) + "\n";
  while (log.size() <= 256 * 1024) log += line;
  struct Case {
    const char* what;
    std::string visits, name, cwd, to, index_after;
  } cases[] = {
      {"a long visits log", log, "src", "", a, line_of(a) + "\n" + line_of(b) + "\n"},
      {"a new folder gone to", "", "fresh", work, fresh, line_of(a) + "\n" + line_of(fresh) + "\n"},
  };
  for (const Case& c : cases) {
    spit(index, line_of(a) + "\n");
    spit(index + ".visits", c.visits);
    unlink((index + ".uses").c_str());
    int holder = open((index + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(0, flock(holder, LOCK_EX));
    Outcome busy = run({"--from-glue=bash", c.name}, {}, c.cwd);
    close(holder);
    EXPECT_EQ(0, busy.status) << c.what;
    EXPECT_EQ("", busy.err) << c.what;
    EXPECT_EQ(c.to + "\nvorlix-cd", busy.fd3) << c.what;
    EXPECT_EQ(line_of(a) + "\n", slurp(index)) << c.what;
    EXPECT_EQ(c.visits, slurp(index + ".visits")) << c.what;
    Outcome later = run({"--from-glue=bash", c.name}, {}, c.cwd);
    EXPECT_EQ(c.to + "\nvorlix-cd", later.fd3) << c.what << later.err;
    EXPECT_EQ(c.index_after, slurp(index)) << c.what;
    EXPECT_EQ("", slurp(index + ".visits")) << c.what;
  }
}

// The strace on PATH that can trace here, or "" (no strace, or no ptrace).
static std::string usable_strace() {
  const char* path = getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');) {
    std::string exe = d + "/strace";
    if (access(exe.c_str(), X_OK) != 0) continue;
    std::string probe = "'" + exe + "' -qq -o /dev/null true 2>/dev/null";
    return system(probe.c_str()) == 0 ? exe : "";
  }
  return "";
}

// A fold killed (kill -9) before each call of every system call that
// reads, writes, moves or removes a file of its, then one that finishes,
// with the hook recording between them: every visit is counted once, only
// whole visit lines reach the index, and nothing is left beside it.
TEST_F(ToolSandbox, FoldsKilledAtEveryStepCountEachVisitOnce) {
  std::string strace = usable_strace();
  if (strace.empty()) GTEST_SKIP() << "no strace that can trace here";
  std::string went = mkdirs("k/went"), music = mkdirs("k/Music");
  spit(index, "");
  std::string log;
  for (int i = 0; i < 300; i++) log += "1767500000 " + line_of(went) + "\n";
  spit(index + ".visits", log);
  int visits = 300, kills = 0;
  for (const char* call : {"openat", "read", "write", "fsync", "flock", "renameat", "unlinkat", "close", "getdents64"}) {
    for (int n = 1;; n++) {
      std::string inject = std::string("inject=") + call + ":signal=KILL:when=" + std::to_string(n);
      Outcome o = run({"-f", "-qq", "-o", "/dev/null", "-e", inject, program, "/add", music}, {}, "", strace);
      ASSERT_EQ(0, run({"--visit"}, {}, went).status);
      visits++;
      if (o.status != 128 + SIGKILL) break;
      kills++;
      // Another fold killed at the same step would find more files each
      // time (the asides left): the next is the one that finishes.
      ASSERT_EQ(0, run({"/add", music}).status);
    }
  }
  EXPECT_GT(kills, 50) << "the folds were killed at every step";
  ASSERT_EQ(0, run({"/add", music}).status);
  EXPECT_EQ(std::to_string(visits) + " " + line_of(went) + "\n",
            uses_in(slurp(index + ".uses"), 1767500000, (long long)time(NULL)));
  EXPECT_EQ(line_of(music) + "\n" + line_of(went) + "\n", slurp(index));
  for (const std::string& name : names_in(index.substr(0, index.rfind('/'))))
    EXPECT_EQ(std::string::npos, name.find(".visits")) << name << " is left";
}

// The import the README shows, from zoxide itself where it is installed:
// zoxide query -l -s | vorlix /add - keeps zoxide's order.
TEST_F(ToolSandbox, ImportsZoxidesRanks) {
  if (access("/usr/bin/zoxide", X_OK) != 0) GTEST_SKIP() << "no zoxide";
  std::string a = mkdirs("z/a/proj"), b = mkdirs("z/b/proj"), c = mkdirs("z/c/proj");
  std::string zo = "env -i HOME='" + home + "' _ZO_DATA_DIR='" + dir + "/zo' /usr/bin/zoxide ";
  mkdirs("zo");
  for (const std::string& p : {b, b, b, c, a, c})
    ASSERT_EQ(0, system((zo + "add '" + p + "'").c_str()));
  FILE* q = popen((zo + "query -l -s").c_str(), "r");
  ASSERT_NE(nullptr, q);
  char buf[4096];
  stdin_text.clear();
  for (size_t n; (n = fread(buf, 1, sizeof buf, q)) > 0;) stdin_text.append(buf, n);
  ASSERT_EQ(0, pclose(q));
  Outcome o = run({"/add", "-"});
  EXPECT_EQ(0, o.status) << o.err;
  EXPECT_EQ(b + "\n" + c + "\n" + a + "\n", run({"/list", "proj"}).out) << stdin_text;
  // Run again, as a script under set -e would: nothing new, still 0.
  EXPECT_EQ(0, run({"/add", "-"}).status);
  stdin_text.clear();
}
