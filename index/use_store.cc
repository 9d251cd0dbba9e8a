/*
 * Parses, ages and rewrites the text file that holds the uses. A change goes one way: the file is
 * opened for editing, its lines are summed into a table and its marks collected, the callback
 * alters both, and the aged table is written out as whole new text. The number parser and the line
 * reader work on byte ranges that need no terminating NUL, and the reader hands out views into
 * those bytes.
 */
#include "index/use_store.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "index/visits.h"
#include "sys/file_edit.h"
#include "sys/open_file.h"
#include "sys/path.h"

// Takes no sign and no exponent, and leaves *rank alone when it returns 0. "12.5 x" gives 12.5 and
// 4, "12." gives 12 and 2, so the caller meets the point as the next byte.
size_t use_rank_parse(const char* s, size_t n, double* rank) {
  size_t i = 0;
  double v = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
  if (i == 0) return 0;
  if (i < n && s[i] == '.') {
    size_t at = ++i;
    double scale = 0.1;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; i++, scale /= 10) v += (s[i] - '0') * scale;
    // "12." is no number: the point is followed by digits or is none of it.
    if (i == at) i--;
  }
  *rank = v;
  return i;
}

size_t ranked_line_split(const char* text, size_t len, double* rank) {
  size_t i = 0;
  while (i < len && (text[i] == ' ' || text[i] == '\t')) i++;
  size_t n = use_rank_parse(text + i, len - i, rank);
  if (n == 0) return 0;
  i += n;
  size_t blanks = i;
  while (i < len && (text[i] == ' ' || text[i] == '\t')) i++;
  // At least one blank must part number and path, so "12/x" gives 0. "  12.5 /x" gives 7; a real
  // path never begins at 0, as a digit comes before it.
  return i > blanks && i < len && text[i] == '/' ? i : 0;
}

void use_store_each(const char* data, size_t len,
                    const std::function<void(std::string_view, DirUse)>& each) {
  const char* end = data + len;
  for (const char* p = data; p < end;) {
    const char* nl = (const char*)memchr(p, '\n', (size_t)(end - p));
    const char* stop = nl ? nl : end;
    size_t n = (size_t)(stop - p);
    DirUse use;
    size_t a = use_rank_parse(p, n, &use.rank);
    // A mark line ends here, as "folded" does not begin with a digit.
    if (a && a < n && p[a] == ' ') {
      size_t b = seconds_parse(p + a + 1, n - a - 1, &use.last);
      // For "2 100 \a", a is 1 and b is 3, so `at` is 5, the second space, and the view passed on
      // begins at the backslash.
      size_t at = a + 1 + b;
      if (b && at + 1 < n && p[at] == ' ' && p[at + 1] == '\\') each(std::string_view(p + at + 1, n - at - 1), use);
    }
    p = nl ? nl + 1 : end;
  }
}

bool use_store_read(const char* path, Bytes* out, SysError* err) {
  *out = Bytes();
  SysError why = {0, NULL};
  if (read_file(path, out, &why)) return true;
  *out = Bytes();
  // Success with no bytes: no store yet means no uses. Other failures are reported, so they are
  // not taken for an empty store.
  if (why.code == ENOENT || why.code == ENOTDIR) return true;
  return sys_fail_why(err, why.code, why.step, why.why);
}

// The rank in thousandths, as the store writes it: no locale's decimal
// comma, and aged ranks stay short.
std::string use_rank_text(double rank) {
  long long milli = llround(rank * 1000);
  char buf[48];
  // 2.5 becomes 2500 thousandths, then "2.500", cut below to "2.5"; 10 has no point, so its zero
  // stays.
  int n = milli % 1000 ? snprintf(buf, sizeof buf, "%lld.%03lld", milli / 1000, milli % 1000)
                       : snprintf(buf, sizeof buf, "%lld", milli / 1000);
  // Trailing zeros of the fraction say nothing.
  while (n > 0 && strchr(buf, '.') && buf[n - 1] == '0') n--;
  return std::string(buf, (size_t)n);
}

std::string use_store_text(const UseTable& table) {
  std::vector<const UseTable::value_type*> rows;
  rows.reserve(table.size());
  for (const auto& row : table) rows.push_back(&row);
  // The table's own order is arbitrary; sorting makes equal tables give equal text.
  std::sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  std::string text;
  for (const auto* row : rows) {
    text += use_rank_text(row->second.rank);
    text += ' ';
    text += std::to_string(row->second.last);
    text += ' ';
    text += row->first;
    text += '\n';
  }
  return text;
}

void use_table_age(UseTable* table) {
  double sum = 0;
  for (const auto& row : *table) sum += row.second.rank;
  if (sum <= kUseRankMost) return;
  // A sum of 12000 gives a factor of 0.75: rank 4 becomes 3, while 1.2 becomes 0.9 and goes. Up to
  // the limit nothing is dropped, not even a rank under 1.
  double factor = kUseRankAgedTo / sum;
  for (auto it = table->begin(); it != table->end();) {
    it->second.rank *= factor;
    it = it->second.rank < 1 ? table->erase(it) : std::next(it);
  }
}

static const char kFolded[] = "folded ";

// Only ENOENT counts as gone. After any other failure the mark stays, since the file may still be
// there to be counted twice.
static bool file_gone(const std::string& path) {
  SysError err = {0, NULL};
  return !open_file(path.c_str(), FILE_READ_HERE, NULL, &err).valid() && err.code == ENOENT;
}

bool use_store_change_marked(const char* path, const std::function<bool(UseTable&, FoldMarks&)>& change,
                             SysError* err) {
  FileEdit edit;
  if (!file_edit_begin(&edit, path, 0600, kLockWait, NULL, err)) return false;
  UseTable table;
  use_store_each(edit.data, edit.len, [&](std::string_view line, DirUse use) {
    DirUse& kept = table[std::string(line)];
    // A line twice (a hand edit): the uses of both.
    kept.rank += use.rank;
    kept.last = std::max(kept.last, use.last);
  });
  FoldMarks marks;
  std::string_view all(edit.data ? edit.data : "", edit.len);
  for (size_t at = 0; at < all.size();) {
    size_t lf = all.find('\n', at);
    // A last line without its LF is no mark: the store is written whole.
    if (lf == std::string_view::npos) break;
    std::string_view line = all.substr(at, lf - at);
    // sizeof counts the terminating NUL, hence the - 1; what follows the prefix is the file's
    // name.
    if (line.substr(0, sizeof kFolded - 1) == kFolded) marks.emplace_back(line.substr(sizeof kFolded - 1));
    at = lf + 1;
  }
  // A mark outlives its file only until the store is next written: the
  // name is never made again.
  std::string dir(path, (size_t)(path_name(path).data() - path));
  // Taken before the marks of gone files are dropped, so that dropping one causes a write even
  // when `change` returns false.
  size_t before = marks.size();
  marks.erase(std::remove_if(marks.begin(), marks.end(), [&dir](const std::string& m) { return file_gone(dir + m); }),
              marks.end());
  if (!change(table, marks) && marks.size() == before) return true;
  // Aged after the change, so that new uses count towards the sum.
  use_table_age(&table);
  // Built from the table and the marks alone, so a line that was neither is not carried over.
  std::string text = use_store_text(table);
  for (const std::string& m : marks) text += kFolded + m + '\n';
  return file_edit_commit(&edit, text.data(), text.size(), err);
}

// The marks are ignored here but still written back with the table.
bool use_store_change(const char* path, const std::function<bool(UseTable&)>& change, SysError* err) {
  return use_store_change_marked(path, [&change](UseTable& table, FoldMarks&) { return change(table); }, err);
}
