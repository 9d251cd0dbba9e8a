#include "walk/ignore_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

#include "sys/file_io.h"

enum { IGNORE_FILE_MAX = 16 << 20 };

UniqueFd open_dir_at(int dir_fd, const char* name) {
  int fd;
  do fd = openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return UniqueFd(fd);
}

namespace {

enum ReadOutcome { READ_DONE, READ_NOTHING, READ_NO_MEMORY };

// A regular file of at most `max` bytes read whole; anything else, nothing.
ReadOutcome read_regular(int dir_fd, const char* name, size_t max, Bytes* text) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  int raw;
  do raw = openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (raw < 0 && errno == EINTR);
  UniqueFd fd(raw);
  struct stat st;
  if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || (size_t)st.st_size > max) return READ_NOTHING;
  // The size may change under us; what is there up to the size fstat gave is read.
  size_t size = (size_t)st.st_size;
  SysError err = {0, NULL};
  if (read_whole(fd.get(), read, size, text, &err, size)) return READ_DONE;
  return err.code == ENOMEM ? READ_NO_MEMORY : READ_NOTHING;
}

// The first line of a small file such as .git or commondir; "" when none.
std::string first_line(int dir_fd, const char* name) {
  Bytes text;
  if (read_regular(dir_fd, name, 4096, &text) != READ_DONE) return "";
  std::string line(text.view());
  line.erase(std::min(line.find('\n'), line.size()));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// A directory named by a path that may be relative to `dir_fd`.
UniqueFd open_named_dir(int dir_fd, const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return UniqueFd();
  return open_dir_at(path[0] == '/' ? AT_FDCWD : dir_fd, path.c_str());
}

}  // namespace

bool ignore_file_read(int dir_fd, const char* name, IgnoreList* list) {
  Bytes text;
  ReadOutcome r = read_regular(dir_fd, name, IGNORE_FILE_MAX, &text);
  if (r != READ_DONE) return r == READ_NOTHING;
  return ignore_list_parse(text.view(), list);
}

UniqueFd open_git_dir(int top_fd) {
  UniqueFd git = open_dir_at(top_fd, ".git");
  if (git.valid()) return git;
  std::string line = first_line(top_fd, ".git");
  if (line.compare(0, 8, "gitdir: ") != 0) return UniqueFd();
  UniqueFd dir = open_named_dir(top_fd, line.substr(8));
  if (!dir.valid()) return dir;
  UniqueFd common = open_named_dir(dir.get(), first_line(dir.get(), "commondir"));
  return common.valid() ? std::move(common) : std::move(dir);
}

bool ignore_file_read_own(const char* path, IgnoreList* list) {
  Bytes text;
  SysError err = {0, NULL};
  return !read_file(path, &text, &err) || ignore_list_parse(text.view(), list);
}
