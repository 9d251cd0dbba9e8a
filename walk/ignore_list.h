// The patterns of one ignore file (a .gitignore, .git/info/exclude, the
// user's global excludes), parsed as git parses them, and the verdict they
// give a directory.
#ifndef VORLIX_WALK_IGNORE_LIST_H
#define VORLIX_WALK_IGNORE_LIST_H

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

struct IgnorePattern {
  std::string glob;    // without its !, its trailing / and an anchoring leading /
  size_t literal_len;  // bytes before the first wildcard or backslash
  bool negative;       // a leading !: takes a path back in
  bool name_only;      // no slash inside: matched against the last component alone
  bool ends_with;      // "*literal": only the name's end is compared
};

struct IgnoreList {
  std::vector<IgnorePattern> patterns;
  bool any_path = false;  // some pattern is matched against a path, not a name
};

enum IgnoreVerdict {
  IGNORE_NO_MATCH = 0,  // no pattern of the list matches
  IGNORE_OUT = 1,       // the last pattern that matches leaves the directory out
  IGNORE_IN = 2,        // the last pattern that matches is a negation
};

// The list a file's text gives: one pattern a line, # comments, blank lines
// and trailing unescaped spaces ignored, a CR before the LF dropped. Returns
// false when memory runs out.
bool ignore_list_parse(std::string_view text, IgnoreList* list);

// The verdict for a directory named `name` whose path from the folder of
// the list's file is `path` (slashes between components; needed only when
// list.any_path).
IgnoreVerdict ignore_list_judge(const IgnoreList& list, std::string_view name, std::string_view path);

#endif
