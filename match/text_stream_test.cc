#include "match/text_stream.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match/load_index.h"
#include "match/name_key.h"
#include "match/score.h"
#include "match/text/fold_search.h"

namespace {

std::string write_temp(const std::string& bytes) {
  // A writable array, because mkstemp replaces the X's in place. The file stays on disk until the
  // caller unlinks the returned path.
  char name[] = "/tmp/vorlix-index-XXXXXX";
  int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ((ssize_t)bytes.size(), write(fd, bytes.data(), bytes.size()));
  close(fd);
  return name;
}

struct Loaded {
  std::vector<std::string> paths;
  std::vector<int> scores;
};

Loaded load(TextStream* s, const char* pattern_key, int exact) {
  // The array comes from malloc because free_candidates passes it to free.
  CandidateList list = {(Candidate*)malloc(sizeof(Candidate) * MAX_DIRS), 0};
  EntryPattern pattern;
  // NULL stands for a wanted name too long to hold.
  std::string too_long(LINE_BUF_SIZE, 'A');
  // A name that does not fit is still expected to give a pattern, one that the entry in
  // ScoresAsRead does not match.
  EXPECT_EQ(1, entry_pattern_make(&pattern, pattern_key ? pattern_key : too_long.c_str(), exact));
  EXPECT_EQ(1, load_index(s, &pattern, &list));
  entry_pattern_free(&pattern);
  Loaded out;
  for (int i = 0; i < list.length; i++) {
    const char* p = list.entries[i].path;
    // Entries that do not match have a NULL path, from which no std::string may be built, so a
    // marker stands in.
    out.paths.push_back(p ? p : "(not kept)");
    out.scores.push_back(list.entries[i].score);
  }
  free_candidates(&list);
  return out;
}

// The default pattern "*" is expected to match blank entries too, so that their paths are kept and
// can be compared.
Loaded load_bytes(const std::string& bytes, const char* pattern_key = "*", int exact = 0) {
  std::string path = write_temp(bytes);
  static TextStream s;
  EXPECT_EQ(1, text_stream_open(&s, path.c_str()));
  Loaded out = load(&s, pattern_key, exact);
  text_stream_close(&s);
  unlink(path.c_str());
  return out;
}

typedef std::vector<std::string> Paths;

TEST(IndexFile, LinesAsTextModeReadsThem) {
  struct Case {
    const char* what;
    std::string bytes;
    Paths paths;
  } cases[] = {
      {"empty file", "", {}},
      {"LF", "C:\\A\nC:\\B\n", {"C:\\A", "C:\\B"}},
      {"CR LF", "C:\\A\r\nC:\\B\r\n", {"C:\\A", "C:\\B"}},
      {"last line without end", "C:\\A\nC:\\OS2", {"C:\\A", "C:\\OS2"}},
      {"lone CR kept", "C:\\A\rB\nC:\\C\r", {"C:\\A\rB", "C:\\C\r"}},
      {"CR CR LF keeps one", "X\r\r\n", {"X\r"}},
      {"final Ctrl-Z dropped", "C:\\A\n\x1a", {"C:\\A"}},
      {"final Ctrl-Z after text", "C:\\A\x1a", {"C:\\A"}},
      {"inner Ctrl-Z kept", "C:\\A\x1a\nB\n", {"C:\\A\x1a", "B"}},
      {"blank line is an entry", "\n\nX\n", {"", "", "X"}},
      {"NUL ends the entry", std::string("C:\\AB\0CD\nE\n", 11), {"C:\\AB", "E"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.paths, load_bytes(c.bytes).paths) << c.what;
}

TEST(IndexFile, OverLongLinesTakenInPieces) {
  std::string a(1999, 'a'), b(501, 'b');
  Loaded two = load_bytes(a + b + "\n");
  // A piece holds LINE_BUF_SIZE - 1 = 1999 bytes, so the a's fill the first and the b's with their
  // LF make the second. In the next check the LF alone is left over and becomes a blank entry;
  // without it nothing follows.
  EXPECT_EQ((Paths{a, b}), two.paths);
  EXPECT_EQ((Paths{a, ""}), load_bytes(a + "\n").paths);
  EXPECT_EQ((Paths{a}), load_bytes(a).paths);
  // A CR LF right at the piece boundary is still one line end.
  std::string c(1998, 'c');
  // With room for 1999 bytes the stream looks at 2000 and finds the CR at offset 1998 and the LF
  // at 1999. It stores 1999 bytes, ending in one LF, and consumes 2000, so no blank entry appears
  // before d.
  EXPECT_EQ((Paths{c, "d"}), load_bytes(c + "\r\nd\r\n").paths);
  std::string big(3 * 1999, 'x');
  // 5997 bytes fill three pieces exactly, and the LF left over is the fourth entry.
  EXPECT_EQ(4u, load_bytes(big + "\n").paths.size());
}

TEST(IndexFile, ScoresAsRead) {
  Loaded l = load_bytes("C:\\doc\nC:\\DOCUMENTS\nE:\\MYDOCS\nC:\\DOC\\TOOLS\n", "DOC", 0);
  EXPECT_EQ((std::vector<int>{0, 1, 3, NO_MATCH}), l.scores);
  EXPECT_EQ((Paths{"C:\\doc", "C:\\DOCUMENTS", "E:\\MYDOCS", "(not kept)"}), l.paths);
  Loaded exact = load_bytes("C:\\doc\nC:\\DOCUMENTS\n", "DOC", 1);
  EXPECT_EQ((std::vector<int>{0, NO_MATCH}), exact.scores);
  // The "*" rule and a pattern too long to hold.
  EXPECT_EQ((std::vector<int>{1, 1}), load_bytes("\nC:\\X\n", "*", 1).scores);
  EXPECT_EQ((std::vector<int>{NO_MATCH}), load_bytes("C:\\X\n", NULL, 0).scores);
}

TEST(IndexFile, CannotOpen) {
  static TextStream s;
  EXPECT_EQ(0, text_stream_open(&s, "/nonexistent/index"));
  EXPECT_EQ(0, text_stream_open(&s, "/tmp"));  // a directory
}

static size_t g_chunk = 1;
// Caps each read, so that a CR LF or a Ctrl-Z can fall on either side of a buffer refill. The cap
// is a global because RawReadFn has no parameter to carry it.
static ssize_t chunked_read(int fd, void* buf, size_t n) { return read(fd, buf, n < g_chunk ? n : g_chunk); }

TEST(IndexFile, SameEntriesWhateverTheReadSizes) {
  std::string a(1998, 'a');
  std::string bytes = "C:\\X\r\nlone\rcr\r\r\n" + a + "\r\n\x1a\nZ\r\x1a";
  Paths want = {"C:\\X", "lone\rcr\r", a, "\x1a", "Z\r"};
  std::string path = write_temp(bytes);
  for (size_t chunk : {1, 2, 3, 7, 64, 4096}) {
    static TextStream s;
    ASSERT_EQ(1, text_stream_open(&s, path.c_str()));
    // Must follow the open, which installs read(2) as the read function and resets the static
    // stream for another pass.
    s.read_fn = chunked_read;
    g_chunk = chunk;
    EXPECT_EQ(want, load(&s, "*", 0).paths) << chunk;
    text_stream_close(&s);
  }
  unlink(path.c_str());
}

// The reading rules stated plainly, one byte at a time: text-mode
// translation first, then fgets-sized pieces, each cut at its first NUL.
Paths reference_entries(const std::string& raw) {
  std::string text;
  for (size_t i = 0; i < raw.size(); i++) {
    // Only the CR directly before an LF is dropped, so CR CR LF keeps its first CR.
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    if (raw[i] == '\x1a' && i + 1 == raw.size()) continue;
    text += raw[i];
  }
  Paths out;
  size_t i = 0;
  while (i < text.size()) {
    size_t n = 0;
    while (n < LINE_BUF_SIZE - 1 && i + n < text.size() && text[i + n] != '\n') n++;
    // A line of exactly 1999 bytes has filled the piece, so its LF stays behind and starts the
    // next one.
    if (n < LINE_BUF_SIZE - 1 && i + n < text.size()) n++;  // the LF fits
    std::string piece = text.substr(i, n);
    i += n;
    if (!piece.empty() && piece.back() == '\n') piece.pop_back();
    // Without a NUL, find returns npos and substr keeps the whole piece.
    out.push_back(piece.substr(0, piece.find('\0')));
  }
  return out;
}

// Floods of the bytes that mean something, mixed with plain ones, in long
// and short lines, read in many read sizes: the same entries as the rules.
TEST(IndexFile, FloodsOfSpecialBytesReadAsTheRulesSay) {
  const char alphabet[] = {'\r', '\n', '\x1a', '\0', 'a', '\\'};
  unsigned seed = 7;
  for (int round = 0; round < 30; round++) {
    std::string bytes;
    // Runs of one byte, so that long NUL, CR and Ctrl-Z stretches occur.
    while (bytes.size() < 9000) {
      // Unsigned arithmetic wraps by definition and the seed is fixed, so the same bytes come up
      // in each run.
      seed = seed * 1103515245u + 12345u;
      char c = alphabet[(seed >> 16) % sizeof alphabet];
      // Each third round allows runs of up to 4000 bytes, longer than two pieces; the others stay
      // at 5 or below.
      size_t run = 1 + (seed >> 8) % (round % 3 == 0 ? 4000 : 5);
      if (c == '\n' && run > 3) run = 1;  // keep lines long
      bytes.append(run, c);
    }
    Paths want = reference_entries(bytes);
    std::string path = write_temp(bytes);
    for (size_t chunk : {1, 2, 1999, 2000, 4096, 1 << 20}) {
      static TextStream s;
      ASSERT_EQ(1, text_stream_open(&s, path.c_str()));
      s.read_fn = chunked_read;
      g_chunk = chunk;
      EXPECT_EQ(want, load(&s, "*", 0).paths) << "round " << round << ", reads of " << chunk;
      text_stream_close(&s);
    }
    unlink(path.c_str());
  }
}

// Random index files, read as the engine reads them, score and keep what
// the plain procedure does: the rules' entries one by one, each given its
// name key and its score. Lines short and long (pieces of lines over 1999
// bytes), NUL, CR before LF and alone, a final Ctrl-Z, bytes from 0x80 up,
// places of the name at every offset, far past 1023 too, in the last
// component and before it; names that match often, rarely or never.
TEST(IndexFile, ScoresAsThePlainProcedureOnRandomFiles) {
  std::mt19937 rng(3);
  const char* tokens[] = {"doc", "DOC", "Doc", "docs", "d", "x", "\\", "\\", "\\", "\r",
                          "\x84", "\x8e", "\xe1", "caf\x84", "ab", "D\x84", "\x1a", "*"};
  const char* names[] = {"doc", "DOC", "x", "ab", "*", "", "a\\", "a\\doc", "\x84", "d\x84",
                         "c\r", "do\nc", "docs", "zzzz", "q"};
  std::string too_long(LINE_BUF_SIZE, 'd');
  for (int round = 0; round < 24; round++) {
    std::string bytes;
    int lines = 1 + (int)(rng() % 3000);
    for (int i = 0; i < lines; i++) {
      std::string line = "\\home";
      int kind = (int)(rng() % 40);
      // A long stretch of one component: past offset 1023, or past a piece.
      size_t stretch = kind == 0 ? 1000 + rng() % 1100 : kind == 1 ? 1990 + rng() % 2200 : 0;
      if (stretch) line += "\\" + std::string(stretch, "xd"[rng() % 2]);
      // Lines of about a piece: one fits, the next is cut.
      if (kind == 2) line = "\\home\\" + std::string(1991 + rng() % 10, 'd');
      int count = kind == 2 ? 0 : (int)(rng() % 6);
      for (int k = 0; k < count; k++) line += tokens[rng() % (sizeof tokens / sizeof *tokens)];
      if (rng() % 50 == 0) line.insert(rng() % line.size(), 1, '\0');
      bytes += line;
      if (i + 1 < lines || rng() % 2) bytes += rng() % 4 == 0 ? "\r\n" : "\n";
    }
    if (round % 3 == 0) bytes += '\x1a';
    Paths entries = reference_entries(bytes);
    std::string path = write_temp(bytes);
    for (const char* name : names) {
      for (int exact = 0; exact < 2; exact++) {
        char key[LINE_BUF_SIZE];
        schnipp(key, name);
        Loaded want;
        for (const std::string& e : entries) {
          char line_key[LINE_BUF_SIZE];
          int score = strcmp(key, "*") == 0 ? 1 : (schnipp(line_key, e.c_str()), compare_char_order(line_key, key, exact));
          want.scores.push_back(score);
          want.paths.push_back(score == NO_MATCH ? "(not kept)" : e);
        }
        for (size_t chunk : {(size_t)1 << 20, (size_t)700}) {
          static TextStream s;
          ASSERT_EQ(1, text_stream_open(&s, path.c_str()));
          s.read_fn = chunked_read;
          g_chunk = chunk;
          Loaded got = load(&s, name, exact);
          text_stream_close(&s);
          ASSERT_EQ(want.scores, got.scores) << "round " << round << " name " << name << " exact " << exact;
          ASSERT_EQ(want.paths, got.paths) << "round " << round << " name " << name << " exact " << exact;
        }
      }
    }
    // A name too long to hold matches nothing.
    static TextStream s;
    ASSERT_EQ(1, text_stream_open(&s, path.c_str()));
    EXPECT_EQ(std::vector<int>(entries.size(), NO_MATCH), load(&s, NULL, 0).scores);
    text_stream_close(&s);
    unlink(path.c_str());
  }
}

// Delivers a few bytes per call, then fails.
static int g_reads = 0;
static ssize_t failing_read(int fd, void* buf, size_t n) {
  // The first two calls deliver AB and CD with their LFs, and the third fails, so EF never
  // arrives. The error must not be EINTR, which the stream answers by reading again.
  if (g_reads++ >= 2) {
    errno = EIO;
    return -1;
  }
  return read(fd, buf, n < 3 ? n : 3);
}

TEST(IndexFile, ReadErrorEndsReadingLikeEndOfFile) {
  std::string path = write_temp("AB\nCD\nEF\n");
  static TextStream s;
  ASSERT_EQ(1, text_stream_open(&s, path.c_str()));
  s.read_fn = failing_read;
  g_reads = 0;
  EXPECT_EQ((Paths{"AB", "CD"}), load(&s, "*", 0).paths);
  text_stream_close(&s);
  unlink(path.c_str());
}

}  // namespace
