// Runs the built program as a caller would and compares its two streams,
// byte for byte, and its exit status.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/decoys.h"
#include "tests/scratch_dir.h"

namespace {

struct Outcome {
  int status;
  std::string out, err;
};

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class Sandbox {
 public:
  Sandbox() : dir_(scratch_dir_make("process")), decoys_(decoys_make(dir_)) {}
  ~Sandbox() { scratch_dir_remove(dir_); }
  std::string file(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string term = "xterm-256color";

  // Everything the program may look at in its environment, set here so that
  // the caller's TERM, locale or home change nothing.
  std::vector<std::string> env() const {
    std::vector<std::string> env = {"TERM=" + term, "LANG=C.UTF-8", "HOME=" + dir_};
    env.insert(env.end(), decoys_.begin(), decoys_.end());
    return env;
  }

  // Runs the program with a pseudo-terminal of cols x rows as its
  // controlling terminal, no key ever typed on it.
  Outcome run_on_pty(const std::vector<std::string>& args, int cols, int rows) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(0, grantpt(master));
    EXPECT_EQ(0, unlockpt(master));
    std::string slave_name = ptsname(master);
    struct winsize ws = {(unsigned short)rows, (unsigned short)cols, 0, 0};
    std::string out = path("stdout"), err = path("stderr");
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      int slave = open(slave_name.c_str(), O_RDWR);  // becomes the controlling terminal
      ioctl(slave, TIOCSWINSZ, &ws);
      exec_child(args, out, err, slave);
    }
    int ws_status = 0;
    waitpid(pid, &ws_status, 0);
    close(master);
    EXPECT_TRUE(WIFEXITED(ws_status)) << "ended by signal " << WTERMSIG(ws_status);
    return Outcome{WEXITSTATUS(ws_status), slurp(out), slurp(err)};
  }

  // Starts the program with a pseudo-terminal of cols x rows as its
  // controlling terminal, which this test plays: it reads what the program
  // writes (or, to stall it, reads nothing) and types the keys.
  struct OnPty {
    pid_t pid;
    int master;  // non-blocking
    int slave;   // kept open here, to look at the modes and the unread input
    struct termios modes;  // as the program found them
  };
  OnPty start_on_pty(const std::vector<std::string>& args, int cols, int rows) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(master, 0);
    EXPECT_EQ(0, grantpt(master));
    EXPECT_EQ(0, unlockpt(master));
    std::string slave_name = ptsname(master);
    int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    struct winsize ws = {(unsigned short)rows, (unsigned short)cols, 0, 0};
    ioctl(slave, TIOCSWINSZ, &ws);
    struct termios modes;
    tcgetattr(slave, &modes);
    std::string out = path("stdout"), err = path("stderr");
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      close(master);
      int tty = open(slave_name.c_str(), O_RDWR);  // becomes the controlling terminal
      close(slave);
      exec_child(args, out, err, tty);
    }
    return OnPty{pid, master, slave, modes};
  }

  // Runs the program with its address space limited to `limit` bytes, with
  // no terminal: standard input from /dev/null, setsid so that /dev/tty is
  // not this test's terminal.
  Outcome run_limited(const std::vector<std::string>& args, rlim_t limit) {
    std::string out = path("stdout"), err = path("stderr");
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      struct rlimit rl = {limit, limit};
      setrlimit(RLIMIT_AS, &rl);
      exec_child(args, out, err, -1);
    }
    int ws = 0;
    waitpid(pid, &ws, 0);
    EXPECT_TRUE(WIFEXITED(ws));
    return Outcome{WEXITSTATUS(ws), slurp(out), slurp(err)};
  }

  // In a forked child: standard input from /dev/null, the two streams to
  // files, then the program with env(). A stuck child is ended by SIGALRM.
  [[noreturn]] void exec_child(const std::vector<std::string>& args, const std::string& out,
                               const std::string& err, int close_fd) {
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    if (close_fd > 2) close(close_fd);
    alarm(60);
    std::vector<char*> argv = {(char*)VORLIXCMP_PATH};
    for (const std::string& a : args) argv.push_back((char*)a.c_str());
    argv.push_back(nullptr);
    std::vector<std::string> vars = env();
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back((char*)v.c_str());
    envp.push_back(nullptr);
    execve(VORLIXCMP_PATH, argv.data(), envp.data());
    _exit(127);
  }

  Outcome run(const std::vector<std::string>& args) {
    std::string out = path("stdout"), err = path("stderr");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    std::vector<char*> argv = {(char*)VORLIXCMP_PATH};
    for (const std::string& a : args) argv.push_back((char*)a.c_str());
    argv.push_back(nullptr);
    std::vector<std::string> vars = env();
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back((char*)v.c_str());
    envp.push_back(nullptr);
    pid_t pid;
    EXPECT_EQ(0, posix_spawn(&pid, VORLIXCMP_PATH, &fa, &attr, argv.data(), envp.data()));
    int ws = 0;
    waitpid(pid, &ws, 0);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    EXPECT_TRUE(WIFEXITED(ws));
    return Outcome{WEXITSTATUS(ws), slurp(out), slurp(err)};
  }

 private:
  std::string dir_;
  std::vector<std::string> decoys_;  // PATH and XDG_DATA_DIRS, decoys first
};

const char kNone[] = "No directories...\n";

std::string banner() {
  return "Vorlix v2.31 for OS/2 2.x written in 1993 by the vorlix authors\n"
         "Usage: vorlix /scan [list]..to scan all your drives or only the listed drives\n"
         "       vorlix <dir> [/e]....to change to <dir> (/e for exactly matching names)\n"
         "       vorlix md <dir>......to create <dir> and update the index-file\n"
         "       vorlix rd <dir>......to remove <dir> and update the index-file\n"
         "       vorlix /init.........to change the VORLIX entries in OS2.INI\n"
         "       vorlix /clear........to remove the VORLIX entries of OS2.INI\n"
         "\n"
         "This program is free software under the MIT License: you may use, copy,\n"
         "modify, merge, publish, distribute, sublicense and sell copies of it,\n"
         "provided the copyright notice and this permission notice are kept in\n"
         "them. It comes with NO WARRANTY; the file LICENSE has the whole text.\n"
         "\n"
         "Copyright (c) 2026 the vorlix authors\n"
         "The manual pages: man vorlixcmp, man vorlix\n"
         "The tool that keeps the index and loads the shell glue: vorlix --help\n"
         "The version: vorlix --version\n"
         "The licence, as the tool prints it: vorlix copyright\n"
         "\n"
         "\n";
}

TEST(Process, BannerHasTwentyLines) {
  Sandbox box;
  Outcome o = box.run({"copyright"});
  EXPECT_EQ(1, o.status);
  EXPECT_EQ(banner(), o.out);
  EXPECT_EQ("", o.err);
  size_t lines = 0;
  for (char c : o.out) lines += c == '\n';
  EXPECT_EQ(20u, lines);
}

// Index used by the argument-form table: one entry named "x", one named
// "/E" (so that a run for the pattern "/E" is visible), one named "*".
const char kFormsIndex[] = "C:\\x\nC:\\/E\nC:\\y*\n";

TEST(Process, ArgumentForms) {
  Sandbox box;
  std::string idx = box.file("index", kFormsIndex);
  std::string one = box.file("one", "C:\\only\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{}, 0, "", ""},
      {{"Copyright"}, 0, "", ""},
      {{"copyrights"}, 0, "", ""},
      {{"COPYRIGHT"}, 0, "", ""},
      {{idx}, 0, "", ""},
      {{"copyright", "x"}, 0, "", ""},  // "copyright" is then an index path
      {{idx, "x"}, 1, "", "C:\\x"},
      {{idx, "X", "/E"}, 1, "", "C:\\x"},
      {{idx, "/E", "X"}, 1, "", "C:\\x"},
      {{idx, "x", "/e"}, 0, "", ""},
      {{idx, "/E", "/E"}, 1, "", "C:\\/E"},  // exact run for the name "/E"
      {{idx, "/E"}, 1, "", "C:\\/E"},        // two arguments: "/E" is a name
      {{one, "*"}, 1, "", "C:\\only"},
      {{one, "*", "/E"}, 1, "", "C:\\only"},
      {{one, "/E", "*"}, 1, "", "C:\\only"},
      {{idx, "*", "x"}, 0, "", ""},
      {{idx, "y*", "/E"}, 1, "", "C:\\y*"},
      {{idx, "x", "/E", "/E"}, 0, "", ""},
      {{idx, "x", "y", "z", "w"}, 0, "", ""},
  };
  for (const Case& c : cases) {
    Outcome o = box.run(c.args);
    std::string what = c.args.empty() ? "(none)" : c.args.back();
    EXPECT_EQ(c.status, o.status) << what << " / " << c.args.size();
    EXPECT_EQ(c.out, o.out) << what << " / " << c.args.size();
    EXPECT_EQ(c.err, o.err) << what << " / " << c.args.size();
  }
}

TEST(Process, Outcomes) {
  Sandbox box;
  struct Case {
    const char* what;
    std::string index;
    std::string name;
    int status;
    std::string out, err;
  } cases[] = {
      {"empty index", "", "doc", 1, kNone, ""},
      {"one matching line", "C:\\DOC\n", "doc", 1, "", "C:\\DOC"},
      {"one line not matching", "C:\\TOOLS\n", "doc", 1, kNone, ""},
      {"one of two matches", "C:\\DOC\\TOOLS\nE:\\MYDOCS\n", "doc", 1, "", "E:\\MYDOCS"},
      {"match only in the last component", "C:\\DOC\\TOOLS\n", "doc", 1, kNone, ""},
      {"path kept byte for byte", "C:\\Some Dir\\d\xe9j\xe0 vu\n", "VU", 1, "",
       "C:\\Some Dir\\d\xe9j\xe0 vu"},
      {"CR LF line end", "C:\\DOC\r\n", "doc", 1, "", "C:\\DOC"},
      {"lone CR handed back", "C:\\DOC\r", "doc", 1, "", "C:\\DOC\r"},
      {"no line end", "C:\\OS2", "os2", 1, "", "C:\\OS2"},
      {"final Ctrl-Z", "C:\\OS2\n\x1a", "*", 1, "", "C:\\OS2"},
      {"blank line only under *", "\nC:\\X\n", "y", 1, kNone, ""},
      {"pattern with backslash", "C:\\DOC\n", "D:\\stuff\\doc", 1, "", "C:\\DOC"},
      {"empty pattern key finds the root", "C:\\\n", "Q:\\", 1, "", "C:\\"},
      {"forward slash is no separator", "C:\\a/doc\n", "a/doc", 1, "", "C:\\a/doc"},
  };
  for (const Case& c : cases) {
    std::string idx = box.file("index", c.index);
    struct stat before;
    stat(idx.c_str(), &before);
    Outcome o = box.run({idx, c.name});
    EXPECT_EQ(c.status, o.status) << c.what;
    EXPECT_EQ(c.out, o.out) << c.what;
    EXPECT_EQ(c.err, o.err) << c.what;
    // The index is only read.
    struct stat after;
    stat(idx.c_str(), &after);
    EXPECT_EQ(c.index, slurp(idx)) << c.what;
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec) << c.what;
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec) << c.what;
  }
}

TEST(Process, ExactFlagAgainstSubstring) {
  Sandbox box;
  struct Case {
    std::string index, name, err;
  } cases[] = {
      {"C:\\DOCUMENTS\nD:\\doc\n", "doc", "D:\\doc"},
      {"C:\\\nC:\\X\n", "Q:\\", "C:\\"},  // an empty key matches only an empty key
  };
  for (const Case& c : cases) {
    Outcome o = box.run({box.file("index", c.index), c.name, "/E"});
    EXPECT_EQ(c.err, o.err) << c.name;
    EXPECT_EQ("", o.out) << c.name;
  }
}

TEST(Process, IndexCannotBeOpened) {
  Sandbox box;
  std::string unreadable = box.file("secret", "C:\\DOC\n");
  chmod(unreadable.c_str(), 0);
  std::vector<std::string> paths = {box.path("missing"), box.path("")};
  if (geteuid() != 0) paths.push_back(unreadable);  // root reads anything
  for (const std::string& p : paths) {
    Outcome o = box.run({p, "doc"});
    EXPECT_EQ(0, o.status) << p;
    EXPECT_EQ("", o.out) << p;
    EXPECT_EQ("", o.err) << p;
  }
}

std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += "C:\\D" + std::to_string(i) + "\n";
  return s;
}

TEST(Process, IndexSizeLimit) {
  Sandbox box;
  Outcome full = box.run({box.file("full", lines(10000)), "D9999"});
  EXPECT_EQ(1, full.status);
  EXPECT_EQ("C:\\D9999", full.err);
  Outcome over = box.run({box.file("over", lines(10001)), "D1"});
  EXPECT_EQ(1, over.status);
  EXPECT_EQ("Sorry, but you exceeded the maximum number of directories (10000).\n", over.out);
  EXPECT_EQ("", over.err);
  // So do lines that cannot match, which are counted, not read one by one.
  Outcome passed = box.run({box.file("passed", lines(10001)), "zzz"});
  EXPECT_EQ(1, passed.status);
  EXPECT_EQ("Sorry, but you exceeded the maximum number of directories (10000).\n", passed.out);
  EXPECT_EQ(kNone, box.run({box.file("passed-full", lines(10000)), "zzz"}).out);
  // A final line without line end still counts as a line.
  Outcome tail = box.run({box.file("tail", lines(10000) + "C:\\LAST"), "LAST"});
  EXPECT_EQ(1, tail.status);
  EXPECT_EQ("", tail.err);
}

const char kOverflow[] = "Sorry, but you exceeded the maximum number of directories (10000).\n";

TEST(Process, LongLinesCountAsTheirPieces) {
  Sandbox box;
  std::string l1998(1998, 'a'), l1999(1999, 'b');
  std::string fits, pieces, over;
  for (int i = 0; i < 9999; i++) fits += l1998 + "\n";
  fits += "C:\\" + std::string(1995, 'Z') + "\n";
  Outcome a = box.run({box.file("fits", fits), std::string(1995, 'z')});
  EXPECT_EQ("C:\\" + std::string(1995, 'Z'), a.err);
  // A line of 1999 bytes and its line end are two entries.
  for (int i = 0; i < 5000; i++) pieces += l1999 + "\n";
  EXPECT_EQ(kNone, box.run({box.file("pieces", pieces), "zzz"}).out);
  Outcome c = box.run({box.file("over", pieces + l1999 + "\n"), "zzz"});
  EXPECT_EQ(1, c.status);
  EXPECT_EQ(kOverflow, c.out);
}

TEST(Process, UnusualIndexFiles) {
  Sandbox box;
  // /dev/zero never ends: pieces of NUL bytes until the overflow stop.
  Outcome zero = box.run({"/dev/zero", "doc"});
  EXPECT_EQ(1, zero.status);
  EXPECT_EQ(kOverflow, zero.out);
  EXPECT_EQ("", zero.err);
  // A FIFO is read like a file once its writer opens it.
  std::string fifo = box.path("fifo");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  pid_t writer = fork();
  if (writer == 0) {
    int fd = open(fifo.c_str(), O_WRONLY);
    const char text[] = "C:\\TOOLS\nC:\\DOC\n";
    if (write(fd, text, sizeof text - 1) < 0) _exit(1);
    _exit(0);
  }
  Outcome f = box.run({fifo, "doc"});
  waitpid(writer, NULL, 0);
  EXPECT_EQ("C:\\DOC", f.err);
  // Random bytes: whatever they hold, an orderly outcome.
  std::string noise;
  unsigned seed = 2026;
  for (int i = 0; i < 200000; i++) {
    seed = seed * 1103515245u + 12345u;
    noise += (char)(seed >> 23);
  }
  std::string idx = box.file("noise", noise);
  for (const char* name : {"*", "a", "\\", "/E"}) {
    Outcome o = box.run({idx, name});
    EXPECT_EQ(1, o.status) << name;
    EXPECT_EQ(noise, slurp(idx));
  }
}

TEST(Process, OutOfMemoryEndsInOrder) {
#ifdef VORLIX_SANITIZED
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
  Sandbox box;
  // 10000 matching paths of 1998 bytes need 20 MB; the limit leaves less.
  std::string index;
  for (int i = 0; i < 10000; i++) index += "C:\\" + std::string(1994, 'D') + "\n";
  Outcome o = box.run_limited({box.file("big", index), "d"}, 12 << 20);
  EXPECT_EQ(1, o.status);
  EXPECT_EQ("vorlixcmp: out of memory\n", o.out);
  EXPECT_EQ("", o.err);
}

TEST(Process, OverLongPatternMatchesNothing) {
  Sandbox box;
  std::string name(2500, 'a');
  std::string idx = box.file("index", "C:\\" + name + "\nC:\\a\n");
  Outcome o = box.run({idx, name});
  EXPECT_EQ(1, o.status);
  EXPECT_EQ(kNone, o.out);
  EXPECT_EQ("", o.err);
}

// A screen too large for the layer's grid is refused like one too small;
// a lookup that opens no window does not care how large the terminal is.
TEST(Process, HugeTerminals) {
  Sandbox box;
  std::string two = box.file("two", "C:\\DOC\nD:\\DOC\n");
  std::string none = box.file("none", "C:\\TOOLS\n");
  const std::string too_large =
      "vorlixcmp: cannot show the list of matches: the screen is too large (over 32767 "
      "columns or rows, or over 4 million cells).\n";
  struct Case {
    int cols, rows;
    std::string index, out;
  } cases[] = {
      {65535, 65535, two, too_large}, {32768, 24, two, too_large}, {80, 32768, two, too_large},
      {2001, 2000, two, too_large},   {65535, 65535, none, kNone}, {30000, 30000, none, kNone},
  };
  for (const Case& c : cases) {
    Outcome o = box.run_on_pty({c.index, "doc"}, c.cols, c.rows);
    EXPECT_EQ(1, o.status) << c.cols << "x" << c.rows;
    EXPECT_EQ(c.out, o.out) << c.cols << "x" << c.rows;
    EXPECT_EQ("", o.err) << c.cols << "x" << c.rows;
  }
}

TEST(Process, TwoMatchesWithoutTerminal) {
  Sandbox box;
  std::string idx = box.file("index", "C:\\DOC\nD:\\DOC\n");
  Outcome o = box.run({idx, "doc"});
  EXPECT_EQ(1, o.status);
  EXPECT_EQ("", o.err);
  EXPECT_EQ("vorlixcmp: cannot show the list of matches: there is no terminal.\n", o.out);
}

double now_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Reads what the program wrote to the terminal into `shown` until it holds
// `want`, for at most 5 s; true when it came.
bool read_until(int master, std::string* shown, const std::string& want) {
  double deadline = now_ms() + 5000;
  while (shown->find(want) == std::string::npos) {
    int left = (int)(deadline - now_ms());
    if (left <= 0) return false;
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) continue;
    char buf[65536];
    ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) shown->append(buf, (size_t)n);
    if (n <= 0 && errno != EAGAIN && errno != EINTR) return false;
  }
  return true;
}

// Reaps the program within `ms` milliseconds, reading what it writes
// meanwhile into `shown` when that is given; its wait status, or -1 when it
// still runs (it is then killed).
int reap_within(pid_t pid, int ms, int master = -1, std::string* shown = nullptr) {
  double deadline = now_ms() + ms;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if (now_ms() > deadline) break;
    if (shown) {
      char buf[65536];
      ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) shown->append(buf, (size_t)n);
    }
    usleep(5000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// The modes that matter (struct termios has padding that memcmp would see).
bool same_modes(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// What a program that reads the terminal next finds there: the bytes
// waiting, with the modes a shell's line editor sets (in canonical mode the
// count leaves out a line not yet ended).
int left_for_the_shell(int slave) {
  struct termios raw;
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  int unread = -1;
  ioctl(slave, FIONREAD, &unread);
  return unread;
}

void type(int master, const std::string& keys) {
  ASSERT_EQ((ssize_t)keys.size(), write(master, keys.data(), keys.size()));
}

std::string proj_index(int n) {
  std::string lines;
  for (int i = 1; i <= n; i++) lines += "C:\\PROJ\\PROJ" + std::to_string(1000 + i) + "\n";
  return lines;
}

// A terminal with neither an alternate screen nor a saved cursor (ansi) is
// asked where its cursor stands, and answers early, late, after the choice
// or never. Keys typed before the answer stay keys, Enter included; the
// answer is taken out of the input, never left there for the shell, and the
// cursor goes back where it said, on the cleared screen.
TEST(Process, CursorQueryAnswers) {
  const std::string query = "\x1b[6n", answer = "\x1b[5;10R", down = "\x1b[B";
  const std::string cleared = "\x1b[0;10m\x1b[H\x1b[J";
  enum When { BEFORE_THE_KEYS, AFTER_THE_KEYS, AFTER_THE_FIRST_FRAME, AFTER_THE_CHOICE, NEVER };
  struct Case {
    const char* what;
    When when;
    std::string ending;
  } cases[] = {
      {"answer at once", BEFORE_THE_KEYS, cleared + "\x1b[5;10H"},
      {"keys typed before the answer", AFTER_THE_KEYS, cleared + "\x1b[5;10H"},
      {"answer after the wait", AFTER_THE_FIRST_FRAME, cleared + "\x1b[5;10H"},
      {"answer with the choice", AFTER_THE_CHOICE, cleared + "\x1b[5;10H"},
      {"no answer", NEVER, cleared},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.term = "ansi";
    std::string idx = box.file("index", proj_index(3));
    Sandbox::OnPty t = box.start_on_pty({idx, "proj"}, 80, 25);
    std::string shown;
    ASSERT_TRUE(read_until(t.master, &shown, query)) << c.what;
    if (c.when == BEFORE_THE_KEYS) type(t.master, answer);
    if (c.when != AFTER_THE_FIRST_FRAME && c.when != AFTER_THE_CHOICE) type(t.master, down + "\r");
    if (c.when == AFTER_THE_KEYS) type(t.master, answer);
    if (c.when == AFTER_THE_FIRST_FRAME || c.when == AFTER_THE_CHOICE) {
      ASSERT_TRUE(read_until(t.master, &shown, "Vorlix v2.31")) << c.what;
      if (c.when == AFTER_THE_FIRST_FRAME) type(t.master, answer + down + "\r");
      if (c.when == AFTER_THE_CHOICE) type(t.master, down + "\r" + answer);
    }
    int status = reap_within(t.pid, 5000, t.master, &shown);
    // The way back, if not read yet: what comes until the terminal is quiet.
    for (struct pollfd p = {t.master, POLLIN, 0}; poll(&p, 1, 200) > 0;) {
      char buf[65536];
      ssize_t n = read(t.master, buf, sizeof buf);
      if (n <= 0) break;
      shown.append(buf, (size_t)n);
    }
    ASSERT_TRUE(WIFEXITED(status)) << c.what;
    EXPECT_EQ(1, WEXITSTATUS(status)) << c.what;
    EXPECT_EQ("C:\\PROJ\\PROJ1002", slurp(box.path("stderr"))) << c.what;
    size_t tail = shown.size() < c.ending.size() ? 0 : shown.size() - c.ending.size();
    EXPECT_EQ(c.ending, shown.substr(tail)) << c.what;
    struct termios after;
    tcgetattr(t.slave, &after);
    EXPECT_TRUE(same_modes(t.modes, after)) << c.what << ": modes back";
    EXPECT_EQ(0, left_for_the_shell(t.slave)) << c.what;
    close(t.master);
    close(t.slave);
  }
}

// A terminal that answers the cursor query late (a slow link, a busy
// multiplexer): Enter typed 0.3 s after the start ends the program before
// the answer comes, and the answer never reaches the program that reads
// the terminal next. Terminals that save the cursor themselves are not
// asked at all.
TEST(Process, LateCursorAnswersNeverReachTheShell) {
  const char* terms[] = {"xterm-256color", "tmux-256color", "screen-256color", "screen", "linux",
                         "vt100"};
  for (const char* term : terms)
    for (int delay_ms : {1200, 3000}) {
      std::string what = std::string(term) + ", answer after " + std::to_string(delay_ms) + " ms";
      Sandbox box;
      box.term = term;
      std::string idx = box.file("index", proj_index(3));
      double started = now_ms();
      Sandbox::OnPty t = box.start_on_pty({idx, "proj"}, 80, 25);
      std::string shown;
      double answer_at = -1, ended = -1;
      int typed = 0, status = -1;
      while (now_ms() - started < 10000) {
        if (ended < 0 && waitpid(t.pid, &status, WNOHANG) == t.pid) ended = now_ms();
        if (!typed && now_ms() - started >= 300) {
          type(t.master, "\r");
          typed = 1;
        }
        if (answer_at < 0 && shown.find("\x1b[6n") != std::string::npos)
          answer_at = now_ms() + delay_ms;
        if (answer_at > 0 && now_ms() >= answer_at) {
          type(t.master, "\x1b[5;10R");
          break;
        }
        if (ended > 0 && answer_at < 0) break;
        char buf[65536];
        ssize_t n = read(t.master, buf, sizeof buf);
        if (n > 0) shown.append(buf, (size_t)n);
        usleep(2000);
      }
      if (ended < 0 && reap_within(t.pid, 5000) != -1) ended = now_ms();
      ASSERT_GT(ended, 0) << what;
      EXPECT_EQ("C:\\PROJ\\PROJ1001", slurp(box.path("stderr"))) << what;
      if (answer_at > 0) {
        EXPECT_LT(ended, answer_at) << what << ": waited for the answer";
      }
      usleep(50000);
      EXPECT_EQ(0, left_for_the_shell(t.slave)) << what;
      close(t.master);
      close(t.slave);
    }
}

// A terminal that takes no more output, a pseudo-terminal nobody reads
// with a frame larger than it holds: an ending signal still ends the
// program within a second, by that signal, with the modes put back.
TEST(Process, EndingSignalsOnAStuckTerminal) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    Sandbox box;
    std::string idx = box.file("index", proj_index(400));
    Sandbox::OnPty t = box.start_on_pty({idx, "proj"}, 1000, 300);
    // Stalled: the terminal's queue towards this end is full.
    int queued = 0;
    for (double deadline = now_ms() + 5000; now_ms() < deadline && queued < 4000;) {
      usleep(5000);
      ioctl(t.master, FIONREAD, &queued);
    }
    ASSERT_GE(queued, 4000) << strsignal(sig);
    double sent = now_ms();
    kill(t.pid, sig);
    int status = reap_within(t.pid, 1000);
    double took = now_ms() - sent;
    ASSERT_TRUE(status != -1 && WIFSIGNALED(status)) << strsignal(sig) << ": still running";
    EXPECT_EQ(sig, WTERMSIG(status)) << strsignal(sig) << ", " << took << " ms";
    struct termios after;
    tcgetattr(t.slave, &after);
    EXPECT_TRUE(same_modes(t.modes, after)) << strsignal(sig) << ": modes back";
    close(t.master);
    close(t.slave);
  }
}

}  // namespace
