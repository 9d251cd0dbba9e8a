#include "index/visits.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sys/seams.h"
#include "tests/scratch_dir.h"

namespace {

int append(const std::string& path, const std::string& line) {
  return visits_append(path.c_str(), line.data(), line.size(), NULL);
}

std::string link_text(const std::string& path) {
  char buf[4096];
  ssize_t n = readlink(path.c_str(), buf, sizeof buf);
  return n < 0 ? "(no link)" : std::string(buf, (size_t)n);
}

// A pid that no process has: a child that has ended and been reaped.
pid_t dead_pid() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  // Until it is reaped, an ended child keeps its pid, and kill(pid, 0) would succeed instead of
  // failing with ESRCH.
  waitpid(pid, NULL, 0);
  return pid;
}

class VisitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = scratch_dir_make("visits");
    ASSERT_NE("", dir);
    visits = dir + "/index.visits";
  }
  void TearDown() override { scratch_dir_remove(dir); }
  std::string taken(const VisitsTaken& t) { return t.lines; }

  std::string dir, visits;
};

TEST_F(VisitsTest, AppendedLinesAreTakenAndGoWhenDone) {
  ASSERT_EQ(1, append(visits, "\\a"));
  ASSERT_EQ(1, append(visits, "\\b c"));
  struct stat st;
  ASSERT_EQ(0, stat(visits.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 07777);

  VisitsTaken t;
  ASSERT_EQ(1, visits_take(visits.c_str(), &t, NULL));
  EXPECT_EQ("\\a\n\\b c\n", taken(t));
  ASSERT_EQ(1u, t.asides.size());
  EXPECT_TRUE(t.asides[0].fd.valid());
  EXPECT_EQ(dir + "/" + t.asides[0].name, t.asides[0].path) << "beside the file";
  EXPECT_EQ("(missing)", file_bytes(visits));
  visits_fold_done(&t);
  EXPECT_EQ(std::vector<std::string>{}, names_in(dir));

  ASSERT_EQ(1, visits_take(visits.c_str(), &t, NULL));
  EXPECT_EQ("", taken(t));
  EXPECT_TRUE(t.asides.empty());
  visits_fold_done(&t);
}

// An index whose path is near the limit has visits but no room for an
// aside's longer name: a missing visits file is nothing to take, not a
// failure; one that is there cannot be moved aside and says so.
TEST_F(VisitsTest, NoRoomForAnAsideMattersOnlyWhenThereAreVisits) {
  std::string deep = dir;
  while (deep.size() < 4070 - 201) {
    deep += "/" + std::string(200, 'd');
    ASSERT_EQ(0, mkdir(deep.c_str(), 0700));
  }
  deep += "/" + std::string(4070 - deep.size() - 1 - 6, 'i');  // the index's path, 4070 bytes
  ASSERT_EQ(0, mkdir(deep.c_str(), 0700));
  std::string at = deep + "/index.visits";
  ASSERT_EQ(4070u + 7, at.size());
  for (bool there : {false, true}) {
    if (there) {
      ASSERT_EQ(1, append(at, "\\a"));
    }
    VisitsTaken t;
    SysError err = {0, NULL};
    EXPECT_EQ(there ? 0 : 1, visits_take(at.c_str(), &t, &err)) << there;
    EXPECT_EQ(there ? ENAMETOOLONG : 0, err.code) << there;
    EXPECT_TRUE(t.asides.empty()) << there;
  }
  EXPECT_EQ("\\a\n", file_bytes(at));
}

TEST(VisitLines, TheTimeBeforeTheIndexLine) {
  struct Case {
    const char* text;
    size_t at;
    long long when;  // 7: the time given for untimed lines
  } cases[] = {
      {"1767500000 \\home\\u", 11, 1767500000},
      {"\\home\\u", 0, 7},               // the older form
      {"\\123 \\x", 0, 7},               // an index line of digits is no time
      {"12 x", 0, 7},                      // no index line after it
      {"12 ", 0, 7},
      {"12\\x", 0, 7},
      {"5 \\", 2, 5},                      // the root
  };
  for (const Case& c : cases) {
    long long when = -1;
    EXPECT_EQ(c.at, visit_line_split(c.text, strlen(c.text), 7, &when)) << c.text;
    EXPECT_EQ(c.when, when) << c.text;
  }
}

// A fold takes the index lines for the index and the lines as recorded,
// which an undo leaves aside for the next fold.
TEST_F(VisitsTest, TimedLinesAreTakenAsIndexLines) {
  ASSERT_EQ(1, append(visits, "1767500000 \\a"));
  ASSERT_EQ(1, append(visits, "\\old"));
  VisitsTaken t;
  ASSERT_EQ(1, visits_take(visits.c_str(), &t, NULL));
  EXPECT_EQ("\\a\n\\old\n", taken(t));
  ASSERT_EQ(1u, t.asides.size());
  EXPECT_EQ("1767500000 \\a\n\\old\n", t.asides[0].raw);
  EXPECT_GT(t.taken_at, 1767500000);
  std::string aside = t.asides[0].path;
  visits_fold_undo(&t);
  EXPECT_EQ("1767500000 \\a\n\\old\n", file_bytes(aside));
}

TEST_F(VisitsTest, LinesOfAnyLengthGoInWhole) {
  // With its LF this line is 1999 bytes and fits append_line's 2048-byte stack buffer; the
  // 5000-byte one below takes the heap path.
  std::string long_line(1998, 'x');
  long_line[0] = '\\';
  ASSERT_EQ(1, append(visits, long_line));
  ASSERT_EQ(1, append(visits, std::string(5000, 'y')));
  EXPECT_EQ(long_line + "\n" + std::string(5000, 'y') + "\n", file_bytes(visits));
}

TEST_F(VisitsTest, AppendDuringAFoldGoesToANewFile) {
  ASSERT_EQ(1, append(visits, "\\a"));
  VisitsTaken t;
  ASSERT_EQ(1, visits_take(visits.c_str(), &t, NULL));
  ASSERT_EQ(1, append(visits, "\\during"));
  EXPECT_EQ("\\a\n", taken(t));
  EXPECT_EQ("\\during\n", file_bytes(visits));
  visits_fold_done(&t);
  ASSERT_EQ(1, visits_take(visits.c_str(), &t, NULL));
  EXPECT_EQ("\\during\n", taken(t));
  visits_fold_done(&t);
}

// An undone fold writes nothing: its aside stays, and the next fold takes
// it with what was recorded meanwhile.
TEST_F(VisitsTest, UndoLeavesTheLinesForTheNextFold) {
  struct Case {
    const char* what;
    std::string before;  // the visits file as the fold finds it
    std::string during;  // a line recorded while the fold runs ("" for none)
    std::string next;    // what the next fold takes
  } cases[] = {
      {"lines stay", "\\a\n\\b\n", "", "\\a\n\\b\n"},
      {"a visit made meanwhile is kept", "\\a\n", "\\c", "\\a\n\\c\n"},
      {"a last line without LF, cut short, is no visit", "\\a\n\\b", "\\c", "\\a\n\\c\n"},
      {"an empty file leaves nothing", "", "", ""},
  };
  for (const Case& c : cases) {
    put_file(visits, c.before);
    VisitsTaken t;
    ASSERT_EQ(1, visits_take(visits.c_str(), &t, NULL)) << c.what;
    if (!c.during.empty()) {
      ASSERT_EQ(1, append(visits, c.during)) << c.what;
    }
    visits_fold_undo(&t);
    EXPECT_TRUE(t.asides.empty()) << c.what;
    ASSERT_EQ(1, visits_take(visits.c_str(), &t, NULL)) << c.what;
    std::string next = taken(t);
    std::sort(next.begin(), next.end());
    std::string want = c.next;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, next) << c.what;
    visits_fold_done(&t);
    EXPECT_EQ(std::vector<std::string>{}, names_in(dir)) << c.what;
  }
}

// Lines no hook writes whole: the wreck of one cut short with the next
// appended to it, or bytes that are no visit, reach neither the index nor
// the store.
TEST(VisitLines, LinesOfNeitherFormAreSkipped) {
  std::string data =
      "1767500000 \\a\n"
      "2 1799030349 \\tmp\\b\n"
      "\\old\n"
      "\n"
      "x\\c\n"
      "12 \n"
      "99 \\d";
  std::vector<std::string> seen;
  visits_each(data.data(), data.size(), 7, [&](std::string_view line, long long when) {
    seen.push_back(std::string(line) + "@" + std::to_string(when));
  });
  EXPECT_EQ((std::vector<std::string>{"\\a@1767500000", "\\old@7", "\\d@99"}), seen);
}

TEST_F(VisitsTest, AppendNeverWaitsOnAnExclusiveLock) {
  put_file(visits, "");
  // A flock belongs to one open of the file, so it conflicts with the append's own open even
  // inside this process.
  int fd = open(visits.c_str(), O_RDONLY);
  ASSERT_EQ(0, flock(fd, LOCK_EX));
  // Returns instead of hanging; the line cannot go anywhere safe.
  EXPECT_EQ(0, append(visits, "\\a"));
  close(fd);
  EXPECT_EQ(1, append(visits, "\\a"));
}

struct TakeRun {
  const char* path;
  VisitsTaken t;
  int ok;
};

void* take_in_thread(void* arg) {
  TakeRun* run = (TakeRun*)arg;
  run->ok = visits_take(run->path, &run->t, NULL);
  return NULL;
}

// A hook that opened the file before the fold moved it and is still writing.
TEST_F(VisitsTest, TakeWaitsForAHookMidWrite) {
  ASSERT_EQ(1, append(visits, "\\a"));
  int hook = open(visits.c_str(), O_WRONLY | O_APPEND);
  ASSERT_EQ(0, flock(hook, LOCK_SH));
  TakeRun run = {visits.c_str(), {}, 0};
  pthread_t thread;
  ASSERT_EQ(0, pthread_create(&thread, NULL, take_in_thread, &run));
  // Once the file has been moved aside, the fold is waiting for the lock.
  for (int i = 0; i < 10000 && access(visits.c_str(), F_OK) == 0; i++) usleep(100);
  ASSERT_NE(0, access(visits.c_str(), F_OK));
  // The descriptor follows the file through the rename, so this line lands in the aside after the
  // first one. Closing it then frees the shared lock; joining the thread before that would hang.
  ASSERT_EQ(3, write(hook, "\\b\n", 3));
  close(hook);
  pthread_join(thread, NULL);
  ASSERT_EQ(1, run.ok);
  EXPECT_EQ("\\a\n\\b\n", taken(run.t));
  visits_fold_done(&run.t);
}

// Asides a fold left (it died, or could not write the index) are taken
// with the visits file; one a running fold holds the lock of is not, nor a
// file that only looks like one.
TEST_F(VisitsTest, AsidesLeftAreTakenAgain) {
  std::string dead = visits + ".fold." + std::to_string(dead_pid());
  std::string newer = visits + ".fold.7.123";
  std::string live = visits + ".fold.8.5";
  put_file(dead, "\\lost\n");
  put_file(newer, "\\left\n\\cut");
  put_file(live, "\\busy\n");
  put_file(visits + ".fold.x", "\\other\n");
  put_file(visits + ".fold.1.2.3", "\\other\n");
  int holder = open(live.c_str(), O_RDONLY);
  ASSERT_EQ(0, flock(holder, LOCK_EX));
  ASSERT_EQ(1, append(visits, "\\new"));
  VisitsTaken t;
  ASSERT_EQ(1, visits_take(visits.c_str(), &t, NULL));
  std::vector<std::string> lines;
  for (const TakenAside& a : t.asides) lines.push_back(a.raw);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ((std::vector<std::string>{"\\left\n", "\\lost\n", "\\new\n"}), lines);
  EXPECT_EQ(std::vector<std::string>{"index.visits.fold.8.5"}, t.busy);
  visits_fold_done(&t);
  close(holder);
  EXPECT_EQ("(missing)", file_bytes(dead));
  EXPECT_EQ("(missing)", file_bytes(newer));
  EXPECT_EQ("\\busy\n", file_bytes(live));
  EXPECT_EQ("\\other\n", file_bytes(visits + ".fold.x"));
  EXPECT_EQ("\\other\n", file_bytes(visits + ".fold.1.2.3"));
}

// What another user may plant beside the visits: a symlink to a secret
// as the visits file, an aside of a dead pid (with root, another user's).
TEST_F(VisitsTest, FilesNotOursAreNeitherTakenNorAppendedTo) {
  put_file(dir + "/secret", "\\secret\n");
  ASSERT_EQ(0, symlink("secret", visits.c_str()));
  EXPECT_EQ(0, append(visits, "\\new"));
  VisitsTaken t;
  EXPECT_EQ(0, visits_take(visits.c_str(), &t, NULL));
  EXPECT_EQ("secret", link_text(visits));
  EXPECT_EQ("\\secret\n", file_bytes(dir + "/secret"));
  unlink(visits.c_str());

  struct passwd* pw = geteuid() == 0 ? getpwnam("nobody") : NULL;
  if (!pw) return;
  std::string planted = visits + ".fold." + std::to_string(dead_pid());
  put_file(planted, "\\attacker\n");
  ASSERT_EQ(0, chown(planted.c_str(), pw->pw_uid, (gid_t)-1));
  ASSERT_EQ(1, append(visits, "\\new"));
  ASSERT_EQ(1, visits_take(visits.c_str(), &t, NULL));
  EXPECT_EQ("\\new\n", taken(t));
  visits_fold_done(&t);
  EXPECT_EQ("\\attacker\n", file_bytes(planted));
}

// A full disk cuts the append short: nothing of it stays, and the next
// visit is a line of its own.
TEST_F(VisitsTest, AnAppendCutShortLeavesNothing) {
  ASSERT_EQ(1, append(visits, "\\a"));
  g_seams.visits_write = [](int fd, const void* buf, size_t n) -> ssize_t {
    return n > 2 ? write(fd, buf, 2) : (errno = ENOSPC, -1);
  };
  EXPECT_EQ(0, append(visits, "\\cut"));
  g_seams = Seams();
  EXPECT_EQ("\\a\n", file_bytes(visits));
  ASSERT_EQ(1, append(visits, "\\b"));
  EXPECT_EQ("\\a\n\\b\n", file_bytes(visits));
}

// Each fold holds what it took until it is done: a second one meanwhile
// takes only what came after.
TEST_F(VisitsTest, SecondTakeWhileAFoldRunsLeavesTheFirstsAside) {
  ASSERT_EQ(1, append(visits, "\\a"));
  VisitsTaken first, second;
  ASSERT_EQ(1, visits_take(visits.c_str(), &first, NULL));
  ASSERT_EQ(1, append(visits, "\\b"));
  ASSERT_EQ(1, visits_take(visits.c_str(), &second, NULL));
  EXPECT_EQ("\\b\n", taken(second));
  ASSERT_EQ(1u, first.asides.size());
  EXPECT_EQ(std::vector<std::string>{first.asides[0].name}, second.busy);
  EXPECT_EQ("\\a\n", file_bytes(first.asides[0].path));
  visits_fold_done(&second);
  visits_fold_done(&first);
  EXPECT_EQ(std::vector<std::string>{}, names_in(dir));
}

// Hooks in many processes record while folds keep taking: every line a
// hook wrote is taken exactly once.
TEST_F(VisitsTest, NoVisitIsLostWhileFoldsRun) {
  const int kHooks = 20, kLines = 4000;
  std::vector<pid_t> pids;
  for (int h = 0; h < kHooks; h++) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0; i < kLines; i++) {
        // Hook and counter make each of the 80000 lines unique, so a lost line shows as a missing
        // key and a repeated one as a count above 1.
        std::string line = "\\h" + std::to_string(h) + "\\" + std::to_string(i);
        // Folds back to back can outrun a hook's few tries; it then says
        // so, and only lines it reported written are owed.
        int tries = 0;
        while (!visits_append(visits.c_str(), line.data(), line.size(), NULL))
          if (++tries == 10000) _exit(1);
      }
      _exit(0);
    }
    pids.push_back(pid);
  }
  std::map<std::string, int> seen;
  auto take_once = [&]() {
    VisitsTaken t;
    ASSERT_EQ(1, visits_take(visits.c_str(), &t, NULL));
    std::string data = taken(t);
    for (size_t s = 0, lf; (lf = data.find('\n', s)) != std::string::npos; s = lf + 1)
      seen[data.substr(s, lf - s)]++;
    visits_fold_done(&t);
  };
  for (int running = kHooks; running > 0;) {
    take_once();
    int status;
    // WNOHANG lets folding go on while hooks still write; the inner loop reaps all that have ended
    // so far.
    while (running > 0 && waitpid(-1, &status, WNOHANG) > 0) {
      running--;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a hook never got to write";
    }
  }
  // Lines written after the loop's last take are still in the file once every hook has ended.
  take_once();
  EXPECT_EQ((size_t)(kHooks * kLines), seen.size());
  for (const auto& s : seen) EXPECT_EQ(1, s.second) << s.first;
}

}  // namespace
