#include "walk/ignore_rules.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>

#include <new>
#include <string>
#include <utility>

#include "index/line_rules.h"
#include "sys/memory.h"
#include "walk/ignore_file.h"

namespace {

// A tree's top frame is made even when it holds no pattern: it marks the
// tree, so that the .gitignore files below are read.
const IgnoreList kNoPatterns;

const IgnoreFrame* tree_top(IgnoreFrames* frames, const IgnoreShared* shared, int fd, uint32_t len, bool* failed) {
  const IgnoreFrame* last = NULL;
  if (!shared->global.patterns.empty() && !(last = frames->add(NULL, &shared->global, len)))
    return *failed = true, nullptr;
  IgnoreList info;
  OwnedFd git = open_git_dir(fd);
  OwnedFd info_dir = git.ok() ? open_dir_at(git.get(), "info") : OwnedFd();
  if (info_dir.ok() && !ignore_file_read(info_dir.get(), "exclude", &info)) return *failed = true, nullptr;
  const IgnoreList* list = info.patterns.empty() ? &kNoPatterns : frames->keep(std::move(info));
  const IgnoreFrame* top = list ? frames->add(last, list, len) : NULL;
  if (!top) *failed = true;
  return top;
}

// `rules` with the .gitignore of the open directory `fd` on top.
const IgnoreFrame* with_gitignore(IgnoreFrames* frames, const IgnoreFrame* rules, int fd, uint32_t len, bool* failed) {
  IgnoreList own;
  if (!ignore_file_read(fd, ".gitignore", &own)) return *failed = true, rules;
  if (own.patterns.empty()) return rules;
  const IgnoreList* list = frames->keep(std::move(own));
  const IgnoreFrame* f = list ? frames->add(rules, list, len) : NULL;
  if (!f) *failed = true;
  return f ? f : rules;
}

bool holds_git(const std::string& dir) {
  struct stat st;
  std::string git = dir == "/" ? "/.git" : dir + "/.git";
  return fstatat(AT_FDCWD, git.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

const IgnoreFrame* IgnoreFrames::add(const IgnoreFrame* up, const IgnoreList* list, uint32_t base_len) {
  if (!reserve_more(&frames_, 1)) return NULL;
  std::unique_ptr<IgnoreFrame> f(new (std::nothrow) IgnoreFrame{up, list, base_len});
  if (!f) return NULL;
  frames_.push_back(std::move(f));
  return frames_.back().get();
}

const IgnoreList* IgnoreFrames::keep(IgnoreList list) {
  if (!reserve_more(&lists_, 1)) return NULL;
  std::unique_ptr<IgnoreList> l(new (std::nothrow) IgnoreList(std::move(list)));
  if (!l) return NULL;
  lists_.push_back(std::move(l));
  return lists_.back().get();
}

void ignore_note(IgnoreSeen* seen, const char* name) {
  if (strcmp(name, ".git") == 0) seen->git = true;
  if (strcmp(name, ".gitignore") == 0) seen->gitignore = true;
}

const IgnoreFrame* ignore_rules_below(IgnoreFrames* frames, const IgnoreShared* shared, const IgnoreFrame* rules,
                                      int fd, uint32_t len, IgnoreSeen seen, bool* failed) {
  if (seen.git) rules = tree_top(frames, shared, fd, len, failed);
  // Outside a work tree a .gitignore means nothing.
  if (!rules || !seen.gitignore) return rules;
  return with_gitignore(frames, rules, fd, len, failed);
}

const IgnoreFrame* ignore_rules_above(IgnoreFrames* frames, const IgnoreShared* shared, const char* root,
                                      bool* failed) {
  std::string path = root;
  struct stat st;
  if (path.size() <= 1 || holds_git(path) || stat(root, &st) != 0) return NULL;
  dev_t dev = st.st_dev;
  // The nearest folder above holding .git, on the root's own file system
  // (git does not look past one either).
  size_t top = path.size();
  std::string dir;
  for (;;) {
    top = top > 1 ? path.rfind('/', top - 1) : std::string::npos;
    if (top == std::string::npos) return NULL;
    dir = path.substr(0, top ? top : 1);
    if (stat(dir.c_str(), &st) != 0 || st.st_dev != dev) return NULL;
    if (holds_git(dir)) break;
    if (top == 0) return NULL;
  }
  OwnedFd fd = open_dir_at(AT_FDCWD, dir.c_str());
  if (!fd.ok()) return NULL;
  size_t len = dir.size();
  const IgnoreFrame* rules = tree_top(frames, shared, fd.get(), (uint32_t)len, failed);
  size_t parent_len = path.rfind('/');
  if (parent_len == 0) parent_len = 1;
  // Each folder from the top down to the root's parent adds its .gitignore.
  while (rules && !*failed) {
    rules = with_gitignore(frames, rules, fd.get(), (uint32_t)len, failed);
    if (len >= parent_len) break;
    size_t start = len > 1 ? len + 1 : 1;
    size_t end = path.find('/', start);
    std::string name = path.substr(start, end - start);
    OwnedFd next = open_dir_at(fd.get(), name.c_str());
    if (!next.ok()) return rules;
    fd = std::move(next);
    len = end;
  }
  return rules;
}

bool ignore_rules_leave_out(const IgnoreFrame* rules, const char* line, size_t len, size_t name_off, char* path) {
  std::string_view name(line + name_off, len - name_off);
  bool have_path = false;
  for (const IgnoreFrame* f = rules; f; f = f->up) {
    const IgnoreList& list = *f->list;
    if (list.patterns.empty()) continue;
    std::string_view rel;
    if (list.any_path) {
      if (!have_path) index_path_for_line(path, line, len);
      have_path = true;
      size_t start = f->base_len + (f->base_len > 1);
      rel = std::string_view(path + start, len - start);
    }
    IgnoreVerdict v = ignore_list_judge(list, name, rel);
    if (v != IGNORE_NO_MATCH) return v == IGNORE_OUT;
  }
  return false;
}
