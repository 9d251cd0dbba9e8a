#include "tool/directories.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "index/line_rules.h"
#include "sys/dirs.h"
#include "sys/out_of_memory.h"
#include "sys/path.h"
#include "tool/index_rewrite.h"
#include "tool/say.h"
#include "tool/use_counts.h"

struct OneLine {
  const char* text;
  size_t len;
};

// The stored line is compared without its CR, so an entry ending in CR LF matches too.
static int is_the_line(const Line* line, void* ctx) {
  const OneLine* l = (const OneLine*)ctx;
  size_t len = line_without_cr(line->text, line->len);
  return len == l->len && memcmp(line->text, l->text, len) == 0;
}

// The index line of an existing directory's real path; 0 when it has none.
static int line_of(const char* real, char* line, size_t* len) {
  int n = index_line_for_path(line, real, strlen(real), NULL);
  if (n < 0) return 0;
  *len = (size_t)n;
  return 1;
}

// The highest directory above `dir` that is missing; empty when every one
// above it is there.
static std::string missing_parent(const char* dir) {
  std::string found;
  if (strlen(dir) >= SYS_PATH_MAX) return found;
  struct stat st;
  for (std::string up = path_dir(dir); up != "." && up != "/" && lstat(up.c_str(), &st) != 0 && errno == ENOENT;
       up = path_dir(up.c_str()))
    found = up;
  return found;
}

// md makes the directory and its line together: where the index cannot
// take the line, the directory goes again, so that md can be run again.
// Only if it is still the one made (not replaced meanwhile) and still
// empty, which rmdir sees to.
static void unmake(const char* dir, const struct stat* made) {
  struct stat now;
  if (lstat(dir, &now) != 0 || !S_ISDIR(now.st_mode) || now.st_dev != made->st_dev ||
      now.st_ino != made->st_ino)
    return;
  if (rmdir(dir) == 0) say("%s is removed again, as the index could not take it", dir);
}

int command_md(Context* cx, const char* dir) {
  if (!context_paths(cx)) return STATUS_NOTHING;
  if (mkdir(dir, 0777) != 0) {
    int code = errno;
    std::string parent = code == ENOENT ? missing_parent(dir) : std::string();
    if (!parent.empty())
      say("cannot make %s: %s does not exist (md makes one directory)", dir, parent.c_str());
    else
      say("cannot make %s: %s", dir, strerror(code));
    return STATUS_NOTHING;
  }
  struct stat made;
  int have_made = lstat(dir, &made) == 0;
  char real[SYS_PATH_MAX], line[INDEX_LINE_MAX + 1];
  size_t len;
  if (!realpath(dir, real)) {
    say("%s was made, but cannot be found again: %s", dir, strerror(errno));
    return STATUS_NOTHING;
  }
  if (!line_of(real, line, &len)) {
    say("%s was made, but an index line cannot carry its path", real);
    return STATUS_CHANGED;
  }
  IndexChange change = {NULL, NULL, line, len};
  int ok;
  {
    OutOfMemoryUndo undo(have_made ? dir : NULL, made);
    ok = change_index(cx, &change, NULL);
  }
  if (ok) return STATUS_CHANGED;
  if (have_made) unmake(dir, &made);
  return STATUS_NOTHING;
}

int command_rd(Context* cx, const char* dir) {
  if (!context_paths(cx)) return STATUS_NOTHING;
  char real[SYS_PATH_MAX], line[INDEX_LINE_MAX + 1];
  size_t len = 0;
  int has_line = realpath(dir, real) && line_of(real, line, &len);
  struct stat was = {};
  int known = lstat(dir, &was) == 0;
  if (rmdir(dir) != 0) {
    // rmdir says only "Invalid argument" for the directory the shell stands in.
    if (errno == EINVAL)
      say("cannot remove %s: it is the current directory", dir);
    else
      say("cannot remove %s: %s", dir, strerror(errno));
    return STATUS_NOTHING;
  }
  if (!has_line) return STATUS_CHANGED;
  struct stat st;
  if (stat(cx->index.c_str(), &st) != 0) return STATUS_CHANGED;
  OneLine l = {line, len};
  IndexChange change = {is_the_line, &l, NULL, 0};
  // rd removes the directory and its line together, as md makes them.
  int ok;
  {
    OutOfMemoryUndo undo(known ? dir : NULL, was, OutOfMemoryUndo::kMakeAgain);
    ok = change_index(cx, &change, NULL);
  }
  if (!ok) {
    if (known && dir_remake(dir, &was)) say("%s is made again, as the index could not drop it", dir);
    return STATUS_NOTHING;
  }
  Line gone = {line, len};
  uses_forget(cx, &gone, 1);
  return STATUS_CHANGED;
}
