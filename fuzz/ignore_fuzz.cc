// Ignore files and the paths they judge come from folders anyone may
// write: arbitrary bytes as a .gitignore, and as the path and name it is
// asked about, must be parsed and matched without reading past either's end
// and within the time limit (a glob's backtracking stays bounded). The
// bytes up to the first NUL are the file; the rest is the path.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string_view>

#include "walk/ignore_glob.h"
#include "walk/ignore_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view all((const char*)data, size);
  size_t nul = all.find('\0');
  std::string_view text = all.substr(0, nul);
  std::string_view path = nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1);
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  IgnoreList list;
  if (!ignore_list_parse(text, &list)) return 0;
  (void)ignore_list_judge(list, name, path);
  // Each line as a glob of its own, both ways, as the list's matcher would
  // reach it only through its literal prefix.
  for (const IgnorePattern& p : list.patterns) {
    (void)ignore_glob_match(p.glob, path, true);
    (void)ignore_glob_match(p.glob, name, false);
  }
  return 0;
}
