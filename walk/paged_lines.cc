#include "walk/paged_lines.h"

#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <new>
#include <utility>

// A map that fails is memory run out, as a failed operator new is.
static void out_of_memory() {
  std::new_handler handler = std::get_new_handler();
  if (handler) handler();
  abort();
}

PagedLines::PagedLines(size_t count) : size_(count) {
  if (count == 0) return;
  mapped_ = count * sizeof(Line);
  void* mem = mmap(NULL, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) out_of_memory();
  lines_ = (Line*)mem;
}

PagedLines::PagedLines(PagedLines&& other) noexcept
    : lines_(std::exchange(other.lines_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

PagedLines& PagedLines::operator=(PagedLines&& other) noexcept {
  PagedLines taken(std::move(other));  // goes with what this held
  std::swap(lines_, taken.lines_);
  std::swap(size_, taken.size_);
  std::swap(mapped_, taken.mapped_);
  return *this;
}

PagedLines::~PagedLines() {
  if (lines_) munmap(lines_, mapped_);
}

const Line* PagedLines::release(const Line* from, const Line* to) {
  uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  uintptr_t start = ((uintptr_t)from + page - 1) & ~(page - 1);
  uintptr_t stop = (uintptr_t)to & ~(page - 1);
  if (stop <= start) return from;
  madvise((void*)start, stop - start, MADV_DONTNEED);
  return (const Line*)stop;
}
