#include "walk/paged_lines.h"

#include <stdlib.h>
#include <sys/mman.h>

#include <new>
#include <utility>

#include "sys/mapped_file.h"

// A map that fails is memory run out, as a failed operator new is.
static void out_of_memory() {
  std::new_handler handler = std::get_new_handler();
  if (handler) handler();
  abort();
}

PagedLines::PagedLines(size_t count) : size_(count) {
  if (count == 0) return;
  mapped_ = count * sizeof(LineRef);
  void* mem = mmap(NULL, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) out_of_memory();
  lines_ = (LineRef*)mem;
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

const LineRef* PagedLines::release(const LineRef* from, const LineRef* to) {
  // A page is a whole number of lines, and the map starts at one.
  return (const LineRef*)map_give_back(from, to);
}
