// One table of distinct names for every place that keeps names apart: the
// names file's builder and completion's one line a name. It holds numbers
// only; the caller keeps the names and says how to read name i, so that no
// name is copied twice.
#ifndef VORLIX_INDEX_NAME_TABLE_H
#define VORLIX_INDEX_NAME_TABLE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string_view>
#include <vector>

// A hash of a name's bytes, quick for the short names of an index.
inline uint64_t name_hash(std::string_view s) {
  const uint64_t k = 0x9E3779B97F4A7C15ull;
  uint64_t h = (uint64_t)s.size() * k;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * k;
    h ^= h >> 29;
  }
  uint64_t w = 0;
  memcpy(&w, s.data() + i, s.size() - i);
  h = (h ^ w) * k;
  return h ^ (h >> 32);
}

class NameTable {
 public:
  // The number held for the name equal to `name` (its name_hash `hash`),
  // or `fresh`, now held for it, when there is none. name_of(i) gives name
  // i's bytes. Returns false when the table can hold no more (2^32 names).
  template <class NameOf>
  bool place(std::string_view name, uint64_t hash, uint32_t fresh, const NameOf& name_of, uint32_t* at) {
    if ((count_ + 1) * 2 > slots_.size() && !grow()) return false;
    size_t mask = slots_.size() - 1;
    uint32_t h = (uint32_t)hash;
    for (size_t s = h & mask;; s = (s + 1) & mask) {
      Slot& slot = slots_[s];
      if (slot.number_plus_one == 0) {
        slot = Slot{fresh + 1, h};
        count_++;
        *at = fresh;
        return true;
      }
      if (slot.hash == h && name_of(slot.number_plus_one - 1) == name) {
        *at = slot.number_plus_one - 1;
        return true;
      }
    }
  }

  // The number held for the name equal to `name` (its name_hash `hash`);
  // false when there is none.
  template <class NameOf>
  bool find(std::string_view name, uint64_t hash, const NameOf& name_of, uint32_t* at) const {
    if (slots_.empty()) return false;
    size_t mask = slots_.size() - 1;
    uint32_t h = (uint32_t)hash;
    for (size_t s = h & mask;; s = (s + 1) & mask) {
      const Slot& slot = slots_[s];
      if (slot.number_plus_one == 0) return false;
      if (slot.hash == h && name_of(slot.number_plus_one - 1) == name) {
        *at = slot.number_plus_one - 1;
        return true;
      }
    }
  }

  size_t size() const { return count_; }

 private:
  struct Slot {
    uint32_t number_plus_one;  // 0: empty
    uint32_t hash;
  };
  // Twice the slots, kept at most half full so that probes stay short.
  bool grow();

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

#endif
