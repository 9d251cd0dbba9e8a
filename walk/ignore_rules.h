// The ignore rules that hold in each directory of a work tree (a folder
// holding .git): git's order, the nearest folder's .gitignore first, then
// those above it to the tree's top, then the tree's .git/info/exclude, then
// the user's global excludes. A directory's rules are a frame pointing at
// its parent's, so a directory without a .gitignore of its own passes its
// parent's on as one pointer; frames never change once made, and threads
// share them without a lock.
#ifndef VORLIX_WALK_IGNORE_RULES_H
#define VORLIX_WALK_IGNORE_RULES_H

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "walk/ignore_list.h"

struct IgnoreFrame {
  const IgnoreFrame* up;  // the lists that yield to this one; NULL at the tree's last
  const IgnoreList* list;
  uint32_t base_len;  // the index line of the folder the list's paths start from
};

// The frames and lists one thread makes: all kept to the end of the walk,
// as queued directories anywhere point at them.
class IgnoreFrames {
 public:
  const IgnoreFrame* add(const IgnoreFrame* up, const IgnoreList* list, uint32_t base_len);
  const IgnoreList* keep(IgnoreList list);

 private:
  std::vector<std::unique_ptr<IgnoreFrame>> frames_;
  std::vector<std::unique_ptr<IgnoreList>> lists_;
};

// What the entries of a directory showed.
struct IgnoreSeen {
  bool git = false;        // a .git: the directory is a work tree's top
  bool gitignore = false;  // a .gitignore
};

// Notes the names that matter among a directory's entries.
void ignore_note(IgnoreSeen* seen, const char* name);

// What the rules of the walk share: the global excludes, read once, or
// where each tree's are when the user's configuration names them relative
// to the tree's top.
struct IgnoreShared {
  IgnoreList global;
  std::string global_in_tree;
};

// Rules found, or memory run out on the way.
struct IgnoreRules {
  const IgnoreFrame* frame;  // NULL: no work tree holds the directory
  bool out_of_memory;
};

// The rules for the entries of an open directory whose index line is
// `len` bytes and whose own entry was judged by `rules` (NULL: it lies in
// no work tree). A .git starts a tree of its own, whatever lies above.
IgnoreRules ignore_rules_below(IgnoreFrames* frames, const IgnoreShared* shared, const IgnoreFrame* rules, int fd,
                               uint32_t len, IgnoreSeen seen);

// The rules a root of the walk (an absolute real path) is under when it
// lies below a work tree's top: those of every folder from the top down to
// the root's parent. None outside a tree, or when the root is a top itself.
IgnoreRules ignore_rules_above(IgnoreFrames* frames, const IgnoreShared* shared, const char* root);

// 1 when the rules leave out the directory of this index line (its name
// from name_off on); `path` has room for the line and gets its path.
bool ignore_rules_leave_out(const IgnoreFrame* rules, const char* line, size_t len, size_t name_off, char* path);

#endif
