#include "walk/ignore_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <new>

#include "sys/file_io.h"

enum { IGNORE_FILE_MAX = 16 << 20 };

OwnedFd::~OwnedFd() {
  if (fd_ >= 0) close(fd_);
}

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

OwnedFd open_dir_at(int dir_fd, const char* name) {
  int fd;
  do fd = openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return OwnedFd(fd);
}

bool ignore_file_read(int dir_fd, const char* name, IgnoreList* list) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  int raw;
  do raw = openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (raw < 0 && errno == EINTR);
  OwnedFd fd(raw);
  struct stat st;
  if (!fd.ok() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > IGNORE_FILE_MAX) return true;
  std::unique_ptr<char[]> text(new (std::nothrow) char[(size_t)st.st_size + 1]);
  if (!text) return false;
  size_t got = 0;
  // The size may change under us; what is there up to the size fstat gave is read.
  while (got < (size_t)st.st_size) {
    ssize_t n = read(fd.get(), text.get() + got, (size_t)st.st_size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return true;
    if (n == 0) break;
    got += (size_t)n;
  }
  return ignore_list_parse(std::string_view(text.get(), got), list);
}

bool ignore_file_read_own(const char* path, IgnoreList* list) {
  Bytes text = {NULL, 0, 0};
  SysError err = {0, NULL};
  bool ok = !read_file(path, &text, &err) || ignore_list_parse(std::string_view(text.data, text.len), list);
  bytes_free(&text);
  return ok;
}
