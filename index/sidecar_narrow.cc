#include "index/sidecar_narrow.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "index/line_rules.h"
#include "index/names_file.h"
#include "index/names_lines.h"
#include "sys/bytes.h"
#include "sys/file_io.h"
#include "sys/link_target.h"
#include "sys/mapped_file.h"
#include "sys/open_file.h"
#include "sys/path.h"

namespace {

// More lines than this cost more, read one by one, than the parallel read
// of the whole index, which a lookup of a short name does in a few ms.
enum : uint64_t { LIST_LINES_MAX = 4096 };

struct Lookup {
  Candidates* c;
  int fd;
  const char* target;
  const struct stat* st;
  const EntryPattern* p;
  NamesFile names;
  std::vector<uint32_t> matched;
  std::vector<uint64_t> offsets;
  std::vector<LineAt> lines;
  Bytes text;
  NamesAnswer answer = NAMES_UNUSABLE;
  // Held here, not on the stack of the guarded run, which a cut-short map
  // leaves without unwinding it.
  Candidates found = {};
};

// The names file's part once it names the index as it stands.
NamesAnswer narrow_through(Lookup* k) {
  Candidates* c = k->c;
  // Words leave fewer than the names promise: only without them does the
  // count of the names alone say "more than the limit".
  int worded = c->words && c->words->count();
  uint64_t expected = 0;
  NamesFile::Found found = k->names.matching(*k->p, LIST_LINES_MAX, &k->matched, &expected);
  if (found == NamesFile::DAMAGED) return NAMES_UNUSABLE;
  if (!worded && c->limit && c->items.size() + expected > c->limit) {
    c->over = 1;
    return NAMES_ANSWERED;
  }
  if (found == NamesFile::TOO_MANY_TO_LIST || expected > LIST_LINES_MAX) return NAMES_PASSED;
  k->lines.reserve(expected);
  for (uint32_t i : k->matched) {
    k->offsets.clear();
    if (!k->names.offsets(i, &k->offsets)) return NAMES_UNUSABLE;
    for (uint64_t at : k->offsets) k->lines.push_back(LineAt{at, i});
  }
  if (k->lines.size() != expected) return NAMES_PASSED;
  std::sort(k->lines.begin(), k->lines.end());
  if (!names_read_lines(k->fd, &k->names, k->lines, &k->text)) return NAMES_UNUSABLE;
  // Every line the names promise must come back as a candidate, so they
  // are narrowed without the words and the limit, which apply as the set
  // joins the others.
  if (!narrow_buffer(&k->found, k->text.data(), k->text.size(), k->p)) return NAMES_PASSED;
  // A line of the name that the pattern does not match: the names lie.
  if (k->found.items.size() != expected) return NAMES_UNUSABLE;
  return candidates_adopt(c, &k->found) ? NAMES_ANSWERED : NAMES_PASSED;
}

void look_up(void* ctx) {
  Lookup* k = (Lookup*)ctx;
  k->answer = k->names.open_beside(k->target, *k->st) ? narrow_through(k) : NAMES_UNUSABLE;
}

}  // namespace

NamesAnswer sidecar_narrow(Candidates* c, const char* index_path, const EntryPattern* p, int* existed) {
  // Completion keeps one line a name, so the lines cannot be counted
  // against the names; the whole index is read in parallel instead.
  if (c->over || c->one_per_name) return NAMES_PASSED;
  std::string target;
  if (!link_target(index_path, &target, NULL)) return NAMES_PASSED;
  struct stat st;
  UniqueFd fd = open_file(target.c_str(), FILE_READ_HERE, &st, NULL);
  if (!fd.valid()) return NAMES_PASSED;
  Lookup k = {c, fd.get(), target.c_str(), &st, p, {}, {}, {}, {}, {}};
  // A names file another program cuts short while it is mapped; the set
  // is touched only once the map's last page has been read.
  if (!run_map_guarded(look_up, &k)) k.answer = NAMES_UNUSABLE;
  if (k.answer == NAMES_ANSWERED) *existed = 1;
  return k.answer;
}
