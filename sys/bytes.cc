#include "sys/bytes.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <utility>

Bytes::Bytes(Bytes&& other) noexcept : data_(other.data_), len_(other.len_), cap_(other.cap_) {
  other.data_ = nullptr;
  other.len_ = other.cap_ = 0;
}

Bytes& Bytes::operator=(Bytes&& other) noexcept {
  if (this != &other) {
    free(data_);
    data_ = other.data_;
    len_ = other.len_;
    cap_ = other.cap_;
    other.data_ = nullptr;
    other.len_ = other.cap_ = 0;
  }
  return *this;
}

Bytes::~Bytes() { free(data_); }

void Bytes::swap(Bytes& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(len_, other.len_);
  std::swap(cap_, other.cap_);
}

bool Bytes::try_reserve(size_t more) {
  if (cap_ - len_ >= more) return true;
  if (more > SIZE_MAX / 2 - len_) return false;
  size_t cap = len_ + more;
  if (cap < cap_ * 2) cap = cap_ * 2;
  char* grown = (char*)realloc(data_, cap);
  if (!grown) return false;
  data_ = grown;
  cap_ = cap;
  return true;
}

// As operator new does: the handler frees memory or ends the process; with
// none, there is nothing to do but stop.
void Bytes::reserve_or_handler(size_t more) {
  while (!try_reserve(more)) {
    std::new_handler handler = std::get_new_handler();
    if (!handler) abort();
    handler();
  }
}

void Bytes::reserve(size_t cap) {
  if (cap > len_) reserve_or_handler(cap - len_);
}

void Bytes::resize(size_t len) {
  if (len > len_) reserve_or_handler(len - len_);
  len_ = len;
}

void Bytes::append(const char* data, size_t len) {
  if (!len) return;
  reserve_or_handler(len);
  memcpy(data_ + len_, data, len);
  len_ += len;
}

void Bytes::push_back(char c) {
  reserve_or_handler(1);
  data_[len_++] = c;
}
