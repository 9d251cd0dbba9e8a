// Work cut into parts, one thread each: part 0 on the calling thread, and
// a part whose thread cannot start there too, after the others.
#ifndef VORLIX_INDEX_PARALLEL_H
#define VORLIX_INDEX_PARALLEL_H

#include <pthread.h>

enum { PARALLEL_PARTS_MAX = 8 };

template <class Fn>
void run_parts(int parts, const Fn& fn) {
  struct Arg {
    const Fn* fn;
    int k;
  };
  auto body = [](void* p) -> void* {
    Arg* a = (Arg*)p;
    (*a->fn)(a->k);
    return nullptr;
  };
  if (parts > PARALLEL_PARTS_MAX) parts = PARALLEL_PARTS_MAX;
  pthread_t thread[PARALLEL_PARTS_MAX];
  Arg arg[PARALLEL_PARTS_MAX];
  bool started[PARALLEL_PARTS_MAX] = {false};
  for (int k = 1; k < parts; k++) {
    arg[k] = Arg{&fn, k};
    started[k] = pthread_create(&thread[k], nullptr, body, &arg[k]) == 0;
  }
  fn(0);
  for (int k = 1; k < parts; k++) {
    if (started[k]) pthread_join(thread[k], nullptr);
    else fn(k);
  }
}

#endif
