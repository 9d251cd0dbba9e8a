// Growing standard containers where running out of memory must be a
// result, not an end: the code is built without exceptions, so a failed
// allocation inside std::vector aborts the process. Each growth is first
// tried with malloc, and a 0 comes back instead, for the caller to say
// "out of memory" and leave every file as it was.
#ifndef VORLIX_SYS_MEMORY_H
#define VORLIX_SYS_MEMORY_H

#include <stddef.h>

#include <vector>

// 1 when `bytes` more could be allocated just now.
int memory_available(size_t bytes);

// Room in *v for `total` items in all, and no more.
template <class T>
int reserve_total(std::vector<T>* v, size_t total) {
  if (v->capacity() >= total) return 1;
  if (total > v->max_size() || !memory_available(total * sizeof(T))) return 0;
  v->reserve(total);
  return 1;
}

// Room in *v for `more` items beyond its size, grown by doubling.
template <class T>
int reserve_more(std::vector<T>* v, size_t more) {
  size_t size = v->size();
  if (v->capacity() - size >= more) return 1;
  if (more > v->max_size() - size) return 0;
  size_t want = size + more;
  if (want < v->capacity() * 2 && v->capacity() <= v->max_size() / 2) want = v->capacity() * 2;
  return reserve_total(v, want);
}

// Appends `item`; 0 when memory runs out (*v is then unchanged).
template <class T>
int push_back_or_fail(std::vector<T>* v, const T& item) {
  if (v->size() == v->capacity() && !reserve_more(v, 1)) return 0;
  v->push_back(item);
  return 1;
}

#endif
