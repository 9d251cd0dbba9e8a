/*
 * Builds and queries the chain of ignore lists in force at a point of a walk. Each frame points up
 * to the one it was stacked on, so folders can share the frames above them, and a lookup goes from
 * the deepest list outwards until one gives a verdict. ignore_rules_above prepares the chain for a
 * root inside a work tree, ignore_rules_below extends it for a folder from what ignore_note saw
 * there, and ignore_rules_leave_out asks it. IgnoreFrames and IgnoreShared own what the frames
 * point to, so both must outlive the chain.
 */
#include "walk/ignore_rules.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "index/line_rules.h"
#include "walk/ignore_file.h"

namespace {

// A tree's top frame is made even when it holds no pattern: it marks the
// tree, so that the .gitignore files below are read.
const IgnoreList kNoPatterns;

const IgnoreRules kOutOfMemory = {NULL, true};

// The chain starts afresh from NULL, so a tree nested in another takes no rules from the outer
// one. The global list lies below info/exclude, which is thus asked first.
IgnoreRules tree_top(IgnoreFrames* frames, const IgnoreShared* shared, int fd, uint32_t len) {
  const IgnoreList* global = &shared->global;
  if (!shared->global_in_tree.empty()) {
    IgnoreList own;
    if (!ignore_file_read(fd, shared->global_in_tree.c_str(), &own)) return kOutOfMemory;
    global = own.patterns.empty() ? &kNoPatterns : frames->keep(std::move(own));
  }
  const IgnoreFrame* last = global->patterns.empty() ? NULL : frames->add(NULL, global, len);
  IgnoreList info;
  UniqueFd git = open_git_dir(fd);
  UniqueFd info_dir = git.valid() ? open_dir_at(git.get(), "info") : UniqueFd();
  if (info_dir.valid() && !ignore_file_read(info_dir.get(), "exclude", &info)) return kOutOfMemory;
  const IgnoreList* list = info.patterns.empty() ? &kNoPatterns : frames->keep(std::move(info));
  return IgnoreRules{frames->add(last, list, len), false};
}

// `rules` with the .gitignore of the open directory `fd` on top.
IgnoreRules with_gitignore(IgnoreFrames* frames, const IgnoreFrame* rules, int fd, uint32_t len) {
  IgnoreList own;
  if (!ignore_file_read(fd, ".gitignore", &own)) return kOutOfMemory;
  if (own.patterns.empty()) return {rules, false};
  return IgnoreRules{frames->add(rules, frames->keep(std::move(own)), len), false};
}

// An entry of any type counts, since linked worktrees and submodules have a .git file instead of a
// folder.
bool holds_git(const std::string& dir) {
  struct stat st;
  std::string git = dir == "/" ? "/.git" : dir + "/.git";
  return fstatat(AT_FDCWD, git.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The nearest folder above `path` holding .git, on the path's own file
// system (git looks no further either); "" when there is none, or when
// `path` holds one itself.
std::string tree_above(const std::string& path) {
  struct stat st;
  if (path.size() <= 1 || holds_git(path) || stat(path.c_str(), &st) != 0) return "";
  dev_t dev = st.st_dev;
  // "/a/b/c" tries "/a/b", "/a", then "/": there the slash is at 0 and max keeps one byte.
  // Stopping after 0 also keeps slash - 1 from wrapping.
  for (size_t slash = path.rfind('/'); slash != std::string::npos;
       slash = slash ? path.rfind('/', slash - 1) : std::string::npos) {
    std::string dir = path.substr(0, std::max<size_t>(slash, 1));
    if (stat(dir.c_str(), &st) != 0 || st.st_dev != dev) return "";
    if (holds_git(dir)) return dir;
  }
  return "";
}

}  // namespace

// Each frame is allocated on its own, so its address holds while frames_ grows.
const IgnoreFrame* IgnoreFrames::add(const IgnoreFrame* up, const IgnoreList* list, uint32_t base_len) {
  frames_.push_back(std::unique_ptr<IgnoreFrame>(new IgnoreFrame{up, list, base_len}));
  return frames_.back().get();
}

const IgnoreList* IgnoreFrames::keep(IgnoreList list) {
  lists_.push_back(std::make_unique<IgnoreList>(std::move(list)));
  return lists_.back().get();
}

void ignore_note(IgnoreSeen* seen, const char* name) {
  if (strcmp(name, ".git") == 0) seen->git = true;
  if (strcmp(name, ".gitignore") == 0) seen->gitignore = true;
}

IgnoreRules ignore_rules_below(IgnoreFrames* frames, const IgnoreShared* shared, const IgnoreFrame* rules, int fd,
                               uint32_t len, IgnoreSeen seen) {
  IgnoreRules r = {rules, false};
  // A .git here replaces the inherited chain. If memory runs out, the frame is NULL and the next
  // test hands that result back.
  if (seen.git) r = tree_top(frames, shared, fd, len);
  // Outside a work tree a .gitignore means nothing.
  if (!r.frame || !seen.gitignore) return r;
  return with_gitignore(frames, r.frame, fd, len);
}

IgnoreRules ignore_rules_above(IgnoreFrames* frames, const IgnoreShared* shared, const char* root) {
  std::string path = root, top = tree_above(path);
  UniqueFd fd = top.empty() ? UniqueFd() : open_dir_at(AT_FDCWD, top.c_str());
  if (!fd.valid()) return {NULL, false};
  size_t len = top.size();
  IgnoreRules r = tree_top(frames, shared, fd.get(), (uint32_t)len);
  // The root's own .gitignore is left to ignore_rules_below. For root "/t/a/b" and top "/t", len
  // goes from 2 to 4, reading "/t" and "/t/a".
  size_t parent_len = std::max<size_t>(path.rfind('/'), 1);
  // Each folder from the top down to the root's parent adds its .gitignore.
  while (r.frame) {
    r = with_gitignore(frames, r.frame, fd.get(), (uint32_t)len);
    if (r.out_of_memory || len >= parent_len) break;
    size_t start = len > 1 ? len + 1 : 1;
    size_t end = path.find('/', start);
    UniqueFd next = open_dir_at(fd.get(), path.substr(start, end - start).c_str());
    // A symlink or a folder that cannot be opened ends the descent, with the rules gathered so far
    // kept.
    if (!next.valid()) break;
    fd = std::move(next);
    len = end;
  }
  return r;
}

bool ignore_rules_leave_out(const IgnoreFrame* rules, const char* line, size_t len, size_t name_off, char* path) {
  std::string_view name(line + name_off, len - name_off);
  bool have_path = false;
  for (const IgnoreFrame* f = rules; f; f = f->up) {
    const IgnoreList& list = *f->list;
    if (list.patterns.empty()) continue;
    std::string_view rel;
    if (list.any_path) {
      // The caller's buffer is filled at most once a call, and only if some list has path
      // patterns.
      if (!have_path) index_path_for_line(path, line, len);
      have_path = true;
      // Base "/t" skips 3 bytes of "/t/a/b", leaving "a/b"; base "/" skips just 1, being its own
      // separator.
      size_t start = f->base_len + (f->base_len > 1);
      rel = std::string_view(path + start, len - start);
    }
    IgnoreVerdict v = ignore_list_judge(list, name, rel);
    // A negation ends the search too, so a deeper "!x" overrules an outer "x".
    if (v != IGNORE_NO_MATCH) return v == IGNORE_OUT;
  }
  return false;
}
