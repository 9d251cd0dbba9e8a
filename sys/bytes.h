// The one byte buffer of the tool: an owner of bytes on the heap, moved,
// never copied. Hand-written rather than a std::string or std::vector
// because those fill with zeros what a read is about to overwrite (a second
// pass over a large index), and realloc can grow a large buffer in place.
#ifndef VORLIX_SYS_BYTES_H
#define VORLIX_SYS_BYTES_H

#include <stddef.h>

#include <string_view>

class Bytes {
 public:
  Bytes() = default;
  Bytes(Bytes&& other) noexcept;
  Bytes& operator=(Bytes&& other) noexcept;
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;
  ~Bytes();

  char* data() { return data_; }  // NULL until something is kept
  const char* data() const { return data_; }
  size_t size() const { return len_; }
  size_t capacity() const { return cap_; }
  bool empty() const { return len_ == 0; }
  char& operator[](size_t i) { return data_[i]; }
  const char& operator[](size_t i) const { return data_[i]; }
  std::string_view view() const { return std::string_view(data_, len_); }

  // Room for `more` bytes after size(); false when memory runs out, so that
  // the caller can say what it was doing.
  bool try_reserve(size_t more);
  // The size set to `len` (at most capacity()): bytes written past the end
  // of what was kept become part of it.
  void set_size(size_t len) { len_ = len; }

  // These grow as std::vector does: memory that runs out goes to the
  // new-handler (sys/out_of_memory.h).
  // Room for `cap` bytes in all.
  void reserve(size_t cap);
  // The size set to `len`; bytes added are not filled.
  void resize(size_t len);
  void append(const char* data, size_t len);
  void push_back(char c);
  void clear() { len_ = 0; }
  void swap(Bytes& other) noexcept;

 private:
  void reserve_or_handler(size_t more);

  char* data_ = nullptr;
  size_t len_ = 0, cap_ = 0;
};

#endif
