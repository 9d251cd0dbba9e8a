/*
 * Doubles the slots for place(), moving entries by their stored hashes, so no name is read again.
 */
#include "index/name_table.h"

enum { FIRST_SLOTS = 256 };

bool NameTable::grow() {
  size_t n = slots_.empty() ? (size_t)FIRST_SLOTS : slots_.size() * 2;
  if (n > ((size_t)1 << 33)) return false;  // numbers are 32 bits
  std::vector<Slot> bigger(n, Slot{0, 0});
  size_t mask = n - 1;
  for (const Slot& s : slots_) {
    if (s.number_plus_one == 0) continue;
    // Held names are distinct, so any empty slot will do.
    size_t at = s.hash & mask;
    while (bigger[at].number_plus_one) at = (at + 1) & mask;
    bigger[at] = s;
  }
  slots_.swap(bigger);
  return true;
}
