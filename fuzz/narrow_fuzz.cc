// Narrowing against the engine's own rule on arbitrary bytes: the lines
// narrow_buffer keeps are exactly the whole entries the engine scores as
// matches, on each path of the case-folded search. The first bytes choose
// the wanted name and the mode; the rest is the index.
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "index/line_rules.h"
#include "index/name_pattern.h"
#include "index/narrow.h"
#include "match/entry.h"
#include "match/text/fold_search.h"

typedef std::vector<std::string> Lines;

// Said here again, not taken from narrow.cc: a line is a candidate when,
// without a final CR, it is an absolute path (a leading backslash) of at
// most INDEX_LINE_MAX bytes holding no CR and no NUL, and no name in it is
// longer than NAME_MAX bytes.
static int whole_entry(const char* line, size_t* len) {
  size_t n = *len;
  if (n > 0 && line[n - 1] == '\r') n--;
  if (n == 0 || n > INDEX_LINE_MAX || line[0] != '\\') return 0;
  if (memchr(line, '\r', n) || memchr(line, '\0', n)) return 0;
  size_t name = 0;
  for (size_t i = 1; i < n; i++) {
    name = line[i] == '\\' ? 0 : name + 1;
    if (name > NAME_MAX) return 0;
  }
  *len = n;
  return 1;
}

static Lines by_the_engine(const char* data, size_t size, const EntryPattern* p) {
  Lines out;
  for (size_t pos = 0; pos < size;) {
    const char* lf = (const char*)memchr(data + pos, '\n', size - pos);
    size_t end = lf ? (size_t)(lf - data) : size, len = end - pos;
    if (whole_entry(data + pos, &len) && entry_score_matches(entry_score(p, data + pos, len)))
      out.push_back(std::string(data + pos, len));
    pos = end + 1;
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

static Lines by_narrowing(const char* data, size_t size, const EntryPattern* p) {
  Candidates c;
  if (!narrow_buffer(&c, data, size, p)) abort();
  Lines out;
  for (const Line& l : c.items) out.push_back(std::string(l.text, l.len));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int exact = data[0] & 1;
  size_t name_len = data[1] % 8;
  if (name_len > size - 2) name_len = size - 2;
  // The name is a C string: it ends at its first NUL.
  std::string name((const char*)data + 2, name_len);
  name = name.c_str();
  const char* text = (const char*)data + 2 + name_len;
  size_t text_len = size - 2 - name_len;
  NamePattern p(name.c_str(), exact);
  Lines want = by_the_engine(text, text_len, p.get());
  for (FoldSearchWidth width : {FOLD_SEARCH_WIDEST, FOLD_SEARCH_SSE2}) {
    fold_search_use(width);
    if (by_narrowing(text, text_len, p.get()) != want) abort();
  }
  fold_search_use(FOLD_SEARCH_WIDEST);
  return 0;
}
