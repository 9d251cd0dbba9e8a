/*
 * Runs whole edits on real files in a scratch directory: begin takes the lock and loads the bytes,
 * commit replaces the target, and assigning a fresh FileEdit or leaving its scope gives the lock
 * back. Faults come in through FileIo tables whose functions fail, shorten or watch the system
 * calls. The failing ones are steered by globals shared by the tests, so a test that sets one
 * clears it again before the next step is meant to work. Listing the directory at the end shows a
 * leftover lock or temporary file as an extra name.
 */
#include "sys/file_edit.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scratch_dir.h"

namespace {

// The mask keeps the permission, set-id and sticky bits and drops the file type. A failed stat
// gives (mode_t)-1, which no masked mode can equal, so a missing file fails the comparison.
mode_t mode_of(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return (mode_t)-1;
  return st.st_mode & 07777;
}

// readlink writes no NUL, so the string is built from the returned length. "(no link)" also comes
// back when a plain file has taken the link's place.
std::string link_text(const std::string& path) {
  char buf[4096];
  ssize_t n = readlink(path.c_str(), buf, sizeof buf);
  return n < 0 ? "(no link)" : std::string(buf, (size_t)n);
}

class FileEditTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps gtest from running the test body, which would otherwise build its
  // paths on a directory that was never made.
  void SetUp() override {
    dir = scratch_dir_make("edit");
    ASSERT_NE("", dir);
  }
  void TearDown() override { scratch_dir_remove(dir); }
  std::string at(const std::string& name) { return dir + "/" + name; }

  // One whole edit; returns what commit said (-1: begin failed).
  int edit(const std::string& path, const std::string& bytes, mode_t new_mode = 0600,
           const FileIo* io = NULL) {
    // The edit ends with this function, so its lock is back before the caller looks at the
    // directory.
    FileEdit e;
    SysError err = {0, NULL};
    // Kept apart from commit's 0, so that a test expecting a failed commit does not pass on an
    // edit that never began.
    if (!file_edit_begin(&e, path.c_str(), new_mode, kLockWait, io, &err)) return -1;
    return file_edit_commit(&e, bytes.data(), bytes.size(), &err);
  }

  std::string dir;
};

TEST_F(FileEditTest, BeginReadsTheFileWhole) {
  // 100000 bytes of filling and a different tail of 4: a read that stops early loses the tail and
  // shows in the comparison.
  std::string big(100000, 'x');
  big += "\\end";
  put_file(at("index"), big, 0600);
  FileEdit e;
  SysError err = {0, NULL};
  ASSERT_EQ(1, file_edit_begin(&e, at("index").c_str(), 0600, kLockWait, NULL, &err));
  EXPECT_EQ(1, e.existed);
  EXPECT_EQ(big, std::string(e.data, e.len));
  // Gives back the first edit's lock and bytes, as begin requires before the same object is used
  // for another path.
  e = FileEdit();

  ASSERT_EQ(1, file_edit_begin(&e, at("none").c_str(), 0600, kLockWait, NULL, &err));
  EXPECT_EQ(0, e.existed);
  EXPECT_EQ(0u, e.len);
  e = FileEdit();
  // An edit begun on a missing target and dropped without a commit must not create the file.
  EXPECT_EQ("(missing)", file_bytes(at("none")));
}

TEST_F(FileEditTest, ModeIsKeptAndNewFilesGetNewMode) {
  struct Case {
    const char* what;
    int exists;
    mode_t old_mode;
    mode_t new_mode;
    mode_t expected;
  } cases[] = {
      {"0640 stays", 1, 0640, 0600, 0640},
      {"0755 stays", 1, 0755, 0600, 0755},
      {"0400 stays", 1, 0400, 0644, 0400},
      {"new file gets new_mode", 0, 0, 0600, 0600},
      {"new_mode is not cut by the umask", 0, 0, 0644, 0644},
  };
  // A umask of 077 would cut 0644 to 0600 in a plain open, so the last row passes only if the mode
  // is set regardless of it. The umask belongs to the whole process and is put back after the
  // loop.
  mode_t old_umask = umask(077);
  for (const Case& c : cases) {
    std::string path = at(c.what);
    if (c.exists) put_file(path, "\\old\n", c.old_mode);
    // The 0400 file is replaced although its mode forbids writing: a rename asks for write
    // permission on the directory, not on the file.
    EXPECT_EQ(1, edit(path, "\\new\n", c.new_mode)) << c.what;
    EXPECT_EQ("\\new\n", file_bytes(path)) << c.what;
    EXPECT_EQ(c.expected, mode_of(path)) << c.what;
  }
  umask(old_umask);
}

// Two levels are missing at once, so making only the last directory would fail with ENOENT.
TEST_F(FileEditTest, MissingDirectoryOfANewFileIsMade) {
  std::string path = at("a/b/index");
  EXPECT_EQ(1, edit(path, "\\x\n"));
  EXPECT_EQ("\\x\n", file_bytes(path));
  EXPECT_EQ(0700u, mode_of(at("a")));
  EXPECT_EQ(0700u, mode_of(at("a/b")));
}

TEST_F(FileEditTest, SymlinksAreWrittenThrough) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, text ("@" = the test's dir)
    const char* real;                                         // where the bytes must land
    int real_exists;
  } cases[] = {
      {"absolute link", {{"l1", "@/real1"}}, "real1", 1},
      {"relative link", {{"l2", "real2"}}, "real2", 1},
      {"relative link into another directory", {{"l3", "sub/real3"}}, "sub/real3", 1},
      {"chain, each relative to its own directory",
       {{"l4", "sub/hop4"}, {"sub/hop4", "../other/real4"}},
       "other/real4",
       1},
      {"dangling link makes its target", {{"l5", "real5"}}, "real5", 0},
  };
  // These exist before the loop because some links and targets are placed inside them.
  mkdir(at("sub").c_str(), 0700);
  mkdir(at("other").c_str(), 0700);
  for (const Case& c : cases) {
    if (c.real_exists) put_file(at(c.real), "\\old\n", 0640);
    for (const auto& l : c.links) {
      // The scratch directory's name is known only at run time: "@/real1" becomes that path plus
      // "/real1". Other texts are used as they stand, so those links stay relative.
      std::string text = l.second[0] == '@' ? dir + l.second.substr(1) : l.second;
      ASSERT_EQ(0, symlink(text.c_str(), at(l.first).c_str())) << c.what;
    }
    // The edit starts from the first link. In the chain, l4 leads to sub/hop4, whose text counts
    // from sub: sub/../other/real4 is other/real4. Taken from l4's own directory, the same text
    // would lead out of the scratch directory.
    std::string path = at(c.links[0].first);
    FileEdit e;
    SysError err = {0, NULL};
    ASSERT_EQ(1, file_edit_begin(&e, path.c_str(), 0600, kLockWait, NULL, &err)) << c.what;
    EXPECT_EQ(c.real_exists ? "\\old\n" : "", std::string(e.data, e.len)) << c.what;
    EXPECT_EQ(1, file_edit_commit(&e, "\\new\n", 5, &err)) << c.what;
    e = FileEdit();
    for (const auto& l : c.links) {
      std::string text = l.second[0] == '@' ? dir + l.second.substr(1) : l.second;
      EXPECT_EQ(text, link_text(at(l.first))) << c.what << ": " << l.first << " is still that link";
    }
    EXPECT_EQ("\\new\n", file_bytes(at(c.real))) << c.what;
    // An existing target keeps its 0640; the dangling link's target is a new file and gets the
    // new_mode of 0600.
    EXPECT_EQ(c.real_exists ? 0640u : 0600u, mode_of(at(c.real))) << c.what;
  }
}

// The two links lead to each other, so no file is ever reached and the walk has to end by itself.
TEST_F(FileEditTest, LinkLoopIsRefused) {
  ASSERT_EQ(0, symlink("b", at("a").c_str()));
  ASSERT_EQ(0, symlink("a", at("b").c_str()));
  FileEdit e;
  SysError err = {0, NULL};
  EXPECT_EQ(0, file_edit_begin(&e, at("a").c_str(), 0600, kLockWait, NULL, &err));
  EXPECT_EQ(ELOOP, err.code);
  EXPECT_FALSE(e.lock.held());
  e = FileEdit();
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), names_in(dir));
}

// The seam's faults, chosen per test.
int g_write_errno, g_fsync_errno, g_rename_errno, g_read_errno;
// Makes a write report 0 bytes without an error. Like the errno globals it starts at 0, which lets
// the real call through.
int g_write_zero;

// An errno set in g_write_errno wins over g_write_zero. The comma expression sets errno and yields
// -1, just what a caller sees of a failed system call.
ssize_t faulty_write(int fd, const void* buf, size_t n) {
  if (g_write_errno) return (errno = g_write_errno, -1);
  if (g_write_zero) return 0;
  return write(fd, buf, n);
}
int faulty_fsync(int fd) { return g_fsync_errno ? (errno = g_fsync_errno, -1) : fsync(fd); }
int faulty_rename(int ad, const char* a, int bd, const char* b) {
  return g_rename_errno ? (errno = g_rename_errno, -1) : renameat(ad, a, bd, b);
}
ssize_t faulty_read(int fd, void* buf, size_t n) {
  return g_read_errno ? (errno = g_read_errno, -1) : read(fd, buf, n);
}
// One table carries all the faults, so a test sets a single global to fail one step while the
// others run for real.
const FileIo kFaultyIo = {faulty_read, faulty_write, faulty_fsync, faulty_rename};

// Each row breaks one step of the commit. For "write takes nothing" the value is a switch, not an
// errno, which is why its 1 is expected to end in ENOSPC.
TEST_F(FileEditTest, FailedCommitLeavesTheOldFileAndNoTemporary) {
  struct Case {
    const char* what;
    int* knob;
    int value;
    int error;
    const char* failed;
  } cases[] = {
      {"disk full", &g_write_errno, ENOSPC, ENOSPC, "cannot write"},
      {"write takes nothing", &g_write_zero, 1, ENOSPC, "cannot write"},
      {"fsync fails", &g_fsync_errno, EIO, EIO, "cannot sync"},
      {"rename fails", &g_rename_errno, EXDEV, EXDEV, "cannot rename"},
  };
  std::string path = at("index");
  for (const Case& c : cases) {
    // The row before left its retried bytes here, so the old contents and mode are set afresh.
    put_file(path, "\\old\n", 0640);
    *c.knob = c.value;
    FileEdit e;
    SysError err = {0, NULL};
    ASSERT_EQ(1, file_edit_begin(&e, path.c_str(), 0600, kLockWait, &kFaultyIo, &err)) << c.what;
    EXPECT_EQ(0, file_edit_commit(&e, "\\new\n", 5, &err)) << c.what;
    *c.knob = 0;
    EXPECT_EQ(c.error, err.code) << c.what;
    EXPECT_STREQ(c.failed, err.step) << c.what;
    // The lock file is still there because the edit still holds the lock; a temporary file left
    // behind would be a third name.
    EXPECT_EQ((std::vector<std::string>{"index", "index.lock"}), names_in(dir)) << c.what;
    // The edit is still usable: a retry once the fault is gone lands.
    EXPECT_EQ(1, file_edit_commit(&e, "\\retry\n", 7, &err)) << c.what;
    e = FileEdit();
    EXPECT_EQ("\\retry\n", file_bytes(path)) << c.what;
    EXPECT_EQ(0640u, mode_of(path)) << c.what;
    EXPECT_EQ((std::vector<std::string>{"index"}), names_in(dir)) << c.what;
  }
}

// Writes many small pieces and one long one, then gives up if asked.
struct Pieces {
  int give_up;
  std::string want;
};
// Gathers in `want` exactly what it hands to the sink, for the test to compare with the file. The
// 20000 pieces come to 148890 bytes and the long one adds 1048576, so both the gathering of small
// pieces and the direct path of large ones are used.
int write_pieces(FileSink* out, void* ctx) {
  Pieces* p = (Pieces*)ctx;
  p->want.clear();
  for (int i = 0; i < 20000; i++) {
    std::string piece = "\\d" + std::to_string(i) + "\n";
    p->want += piece;
    if (!file_sink_write(out, piece.data(), piece.size())) return 0;
  }
  std::string long_one(1 << 20, 'l');
  p->want += long_one;
  if (!file_sink_write(out, long_one.data(), long_one.size())) return 0;
  // Giving up comes after all the bytes were handed over, so the target must survive even when the
  // new contents are complete.
  return !p->give_up;
}

// A streamed edit over the mapped file: what the sink got lands whole, or
// nothing does when it gives up or a write fails part way.
TEST_F(FileEditTest, StreamedCommitLandsWholeOrNotAtAll) {
  struct Case {
    const char* what;
    int give_up, write_errno, ok;
  } cases[] = {
      {"lands", 0, 0, 1},
      {"gives up", 1, 0, 0},
      {"disk full part way", 0, ENOSPC, 0},
  };
  std::string path = at("index");
  for (const Case& c : cases) {
    put_file(path, "\\old\n", 0640);
    FileEdit e;
    SysError err = {0, NULL};
    ASSERT_EQ(1, file_edit_begin_mapped(&e, path.c_str(), 0600, kLockWait, &kFaultyIo, &err)) << c.what;
    EXPECT_EQ("\\old\n", std::string(e.data, e.len)) << c.what;
    Pieces p = {c.give_up, ""};
    // Set after begin and cleared right after the commit, so that only the commit meets the fault.
    g_write_errno = c.write_errno;
    EXPECT_EQ(c.ok, file_edit_commit_with(&e, write_pieces, &p, &err)) << c.what;
    g_write_errno = 0;
    // In the "gives up" row this expects code 0, which tells a producer that stopped by choice
    // from a write that failed.
    EXPECT_EQ(c.write_errno, err.code) << c.what;
    e = FileEdit();
    EXPECT_EQ(c.ok ? p.want : "\\old\n", file_bytes(path)) << c.what;
    EXPECT_EQ((std::vector<std::string>{"index"}), names_in(dir)) << c.what;
  }
}

// The result 0 rather than -1 shows that begin worked. The empty listing then means that the
// target, the temporary file and the lock file are all absent.
TEST_F(FileEditTest, FailedCommitOfANewFileMakesNoFile) {
  g_write_errno = ENOSPC;
  EXPECT_EQ(0, edit(at("index"), "\\new\n", 0600, &kFaultyIo));
  g_write_errno = 0;
  EXPECT_EQ(std::vector<std::string>{}, names_in(dir));
}

// Hands out a few bytes at a time and is interrupted every other call.
int g_calls;
// The count is shared with dribble_read and never reset; only its parity matters. A caller that
// retries after EINTR gets at most 3 bytes on the next call, so the 24 new bytes need at least 8
// writes that succeed.
ssize_t dribble_write(int fd, const void* buf, size_t n) {
  if (g_calls++ % 2 == 0) return (errno = EINTR, -1);
  return write(fd, buf, n < 3 ? n : 3);
}
ssize_t dribble_read(int fd, void* buf, size_t n) {
  if (g_calls++ % 2 == 0) return (errno = EINTR, -1);
  return read(fd, buf, n < 3 ? n : 3);
}
const FileIo kDribbleIo = {dribble_read, dribble_write, fsync, renameat};

TEST_F(FileEditTest, ShortAndInterruptedReadsAndWritesAreCarriedOn) {
  std::string old_bytes = "\\one\n\\two\n\\three\n";
  std::string new_bytes = "\\four\n\\five\n\\six\n\\seven\n";
  put_file(at("index"), old_bytes, 0600);
  FileEdit e;
  SysError err = {0, NULL};
  ASSERT_EQ(1, file_edit_begin(&e, at("index").c_str(), 0600, kLockWait, &kDribbleIo, &err));
  EXPECT_EQ(old_bytes, std::string(e.data, e.len));
  EXPECT_EQ(1, file_edit_commit(&e, new_bytes.data(), new_bytes.size(), &err));
  e = FileEdit();
  EXPECT_EQ(new_bytes, file_bytes(at("index")));
}

// The error comes from the read call and not from the file's mode, so the test also holds when run
// as root, whom mode bits do not stop.
TEST_F(FileEditTest, UnreadableFileFailsAndChangesNothing) {
  put_file(at("index"), "\\old\n", 0600);
  g_read_errno = EACCES;
  FileEdit e;
  SysError err = {0, NULL};
  EXPECT_EQ(0, file_edit_begin(&e, at("index").c_str(), 0600, kLockWait, &kFaultyIo, &err));
  g_read_errno = 0;
  EXPECT_EQ(EACCES, err.code);
  EXPECT_STREQ("cannot read", err.step);
  // Checked before the edit is reset, so it is begin itself that must have given the lock back.
  EXPECT_FALSE(e.lock.held());
  e = FileEdit();
  EXPECT_EQ("\\old\n", file_bytes(at("index")));
  EXPECT_EQ(std::vector<std::string>{"index"}, names_in(dir));
}

// Opening a FIFO for reading normally blocks until a writer comes. None ever does here, so a begin
// that opened it that way would hang the test.
TEST_F(FileEditTest, TargetThatIsNoRegularFileIsRefused) {
  struct Case {
    const char* what;
    int is_dir;
    int error;
  } cases[] = {
      {"directory", 1, EISDIR},
      {"FIFO (must not hang)", 0, EINVAL},
  };
  for (const Case& c : cases) {
    std::string path = at(c.what);
    ASSERT_EQ(0, c.is_dir ? mkdir(path.c_str(), 0700) : mkfifo(path.c_str(), 0600)) << c.what;
    FileEdit e;
    SysError err = {0, NULL};
    EXPECT_EQ(0, file_edit_begin(&e, path.c_str(), 0600, kLockWait, NULL, &err)) << c.what;
    EXPECT_EQ(c.error, err.code) << c.what;
    EXPECT_STREQ("cannot read", err.step) << c.what;
    e = FileEdit();
    EXPECT_EQ("(missing)", file_bytes(path + ".lock")) << c.what;
  }
}

TEST_F(FileEditTest, LockFileGoesWithTheEdit) {
  put_file(at("index"), "", 0600);
  FileEdit e;
  SysError err = {0, NULL};
  ASSERT_EQ(1, file_edit_begin(&e, at("index").c_str(), 0600, kLockWait, NULL, &err));
  EXPECT_EQ((std::vector<std::string>{"index", "index.lock"}), names_in(dir));
  EXPECT_EQ(0600u, mode_of(at("index.lock")));
  // Nothing was committed: dropping the edit alone has to remove the lock file and leave the
  // index.
  e = FileEdit();
  EXPECT_FALSE(e.lock.held());
  EXPECT_EQ(std::vector<std::string>{"index"}, names_in(dir));
}

// Both edits live in one process, so the lock has to refuse a second holder there too, which POSIX
// record locks would not do. Waiting instead of kLockAtOnce would never end, since the holder is
// the waiter itself.
TEST_F(FileEditTest, TryBeginGivesUpWhileAnotherEditHoldsTheLock) {
  FileEdit held, other;
  SysError err = {0, NULL};
  ASSERT_EQ(1, file_edit_begin(&held, at("index").c_str(), 0600, kLockWait, NULL, &err));
  EXPECT_EQ(0, file_edit_begin(&other, at("index").c_str(), 0600, kLockAtOnce, NULL, &err));
  EXPECT_EQ(EWOULDBLOCK, err.code);
  EXPECT_STREQ("cannot lock", err.step);
  other = FileEdit();
  held = FileEdit();
  // The same attempt succeeds once the holder is gone, so the refusal left nothing behind that
  // blocks a later edit.
  ASSERT_EQ(1, file_edit_begin(&other, at("index").c_str(), 0600, kLockAtOnce, NULL, &err));
  other = FileEdit();
}

// Each child adds a line to what it has read, so two edits overlapping between read and rename
// would lose a line. 20 children with 5 edits each must leave 100.
TEST_F(FileEditTest, ConcurrentEditsAllLand) {
  const int kChildren = 20, kEdits = 5;
  std::string path = at("index");
  std::vector<pid_t> pids;
  for (int c = 0; c < kChildren; c++) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int ok = 1;
      for (int i = 0; i < kEdits && ok; i++) {
        // Declared inside the loop so that the lock goes at the end of each round; the next begin
        // would otherwise wait for this process's own lock.
        FileEdit e;
        SysError err = {0, NULL};
        ok = file_edit_begin(&e, path.c_str(), 0600, kLockWait, NULL, &err);
        if (ok) {
          std::string bytes = std::string(e.data, e.len) + "\\c" + std::to_string(c) + "\\e" +
                              std::to_string(i) + "\n";
          ok = file_edit_commit(&e, bytes.data(), bytes.size(), &err);
        }
      }
      // _exit leaves without returning into gtest, whose TearDown would remove the directory the
      // other children are still using.
      _exit(ok ? 0 : 1);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string all = file_bytes(path);
  std::set<std::string> lines;
  size_t count = 0;
  // Counts only lines closed by a newline, so a cut-off tail is not taken for a line.
  for (size_t start = 0, lf; (lf = all.find('\n', start)) != std::string::npos; start = lf + 1) {
    lines.insert(all.substr(start, lf - start));
    count++;
  }
  // The set hides duplicates and the count does not: 100 lines in all, with each of the 100
  // expected texts present, means each landed exactly once.
  EXPECT_EQ((size_t)(kChildren * kEdits), count);
  for (int c = 0; c < kChildren; c++)
    for (int i = 0; i < kEdits; i++)
      EXPECT_EQ(1u, lines.count("\\c" + std::to_string(c) + "\\e" + std::to_string(i)));
  EXPECT_EQ(std::vector<std::string>{"index"}, names_in(dir));
}

// What the signal mask held while the new bytes were being written.
sigset_t g_mask_in_write;
// With NULL for the new set, sigprocmask changes nothing and only reports the current mask. Each
// write overwrites the last report.
ssize_t mask_noting_write(int fd, const void* buf, size_t n) {
  sigprocmask(SIG_BLOCK, NULL, &g_mask_in_write);
  return write(fd, buf, n);
}
const FileIo kMaskIo = {read, mask_noting_write, fsync, renameat};

TEST_F(FileEditTest, EndingSignalsWaitUntilTheRenameIsDone) {
  sigset_t before, after;
  sigprocmask(SIG_BLOCK, NULL, &before);
  // Were SIGTERM blocked from the start, finding it blocked during the write would prove nothing.
  ASSERT_EQ(0, sigismember(&before, SIGTERM));
  EXPECT_EQ(1, edit(at("index"), "\\x\n", 0600, &kMaskIo));
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) EXPECT_EQ(1, sigismember(&g_mask_in_write, sig)) << sig;
  sigprocmask(SIG_BLOCK, NULL, &after);
  // The commit has to put the mask back, or the process could no longer be ended by these signals.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) EXPECT_EQ(0, sigismember(&after, sig)) << sig;
}

}  // namespace
