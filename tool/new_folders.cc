/*
 * Turns the current directory's own subdirectories into index lines, gathers them in one buffer
 * and narrows that buffer into the candidates. What the narrowing appends is then compared with
 * the lines held before, and only lines not among those are reported in `added`. A directory that
 * cannot be read, or one without a match, counts as success and adds nothing.
 */
#include "tool/new_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string_view>

#include "index/line_rules.h"
#include "index/name_pattern.h"
#include "sys/dir_stream.h"
#include "sys/path.h"

// A directory entry that is a directory itself, not a symlink to one: the
// index holds real paths.
static bool is_plain_dir(int dir_fd, const struct dirent* e) {
  if (e->d_type == DT_DIR) return true;
  if (e->d_type != DT_UNKNOWN) return false;
  // Some file systems leave the type unknown; only then does an entry cost a stat.
  struct stat st;
  return fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

int add_new_folders(Candidates* c, const char* engine_name, int exact, std::unordered_set<std::string>* added) {
  char cwd[SYS_PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return 1;
  DirStream dir(opendir("."));
  if (!dir) return 1;
  bool hidden = engine_name[0] == '.';
  size_t cwd_len = strlen(cwd);
  // The root's children have no slash of their own between.
  if (cwd_len == 1) cwd_len = 0;
  std::string lines;
  char line[INDEX_LINE_MAX + 1];
  for (struct dirent* e; (e = readdir(dir.get())) != NULL;) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    if (e->d_name[0] == '.' && !hidden) continue;
    if (!is_plain_dir(dirfd(dir.get()), e)) continue;
    // In "/" the prefix is empty, so "src" gives "/src" and not "//src".
    std::string path = std::string(cwd, cwd_len) + "/" + e->d_name;
    int n = index_line_for_path(line, path.data(), path.size(), NULL);
    if (n < 0) continue;
    lines.append(line, (size_t)n);
    lines += '\n';
  }
  if (lines.empty()) return 1;
  NamePattern pattern(engine_name, exact);
  if (!pattern.made()) return 0;
  // Matches land behind the items already held: with 5 held and 2 matching, items 5 and 6 are the
  // ones checked below.
  size_t before = c->items.size();
  if (!narrow_buffer(c, lines.data(), lines.size(), pattern.get())) return 0;
  if (c->items.size() == before) return 1;
  // Only once a folder here matches are the candidates looked through.
  std::unordered_set<std::string_view> known;
  known.reserve(before);
  for (size_t i = 0; i < before; i++) known.emplace(c->items[i].text, c->items[i].len);
  for (size_t i = before; i < c->items.size(); i++) {
    std::string_view l(c->items[i].text, c->items[i].len);
    if (!known.count(l)) added->emplace(l);
  }
  if (c->items.size() != before) candidates_rank(c);
  return 1;
}
