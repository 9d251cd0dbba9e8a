/*
 * Transfers and closes an owned descriptor, -1 meaning none.
 */
#include "sys/unique_fd.h"

#include <unistd.h>

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

UniqueFd::~UniqueFd() { reset(); }

int UniqueFd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int UniqueFd::close() {
  // Released first, so the destructor cannot close the number again.
  int fd = release();
  return fd >= 0 ? ::close(fd) : 0;
}
