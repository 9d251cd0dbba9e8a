// A descriptor owned: closed when its owner goes, handed on by moving.
#ifndef VORLIX_SYS_UNIQUE_FD_H
#define VORLIX_SYS_UNIQUE_FD_H

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up to the caller, who closes it.
  int release();
  // Closes what is held and holds `fd` instead.
  void reset(int fd = -1);
  // Closes what is held now and says how that went (close(2)'s result, 0
  // when nothing was held), for a writer that must know its data reached
  // the file system before it renames the file.
  int close();

 private:
  int fd_ = -1;
};

#endif
