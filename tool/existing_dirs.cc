#include "tool/existing_dirs.h"

#include <pthread.h>

#include "index/line_rules.h"
#include "sys/dirs.h"
#include "sys/process.h"

// Fewer lines than this a thread does not pay for.
enum { CHECK_MIN = 1024, CHECKERS_MAX = 16 };

struct Checker {
  const Line* lines;
  size_t begin, end;
  unsigned char* out;
};

static void* check_part(void* arg) {
  const Checker* k = (const Checker*)arg;
  char path[INDEX_LINE_MAX + 1];
  for (size_t i = k->begin; i < k->end; i++) {
    index_path_for_line(path, k->lines[i].text, k->lines[i].len);
    k->out[i] = (unsigned char)is_directory(path);
  }
  return NULL;
}

void existing_dirs(const Line* lines, size_t count, std::vector<unsigned char>* is_dir) {
  is_dir->assign(count, 0);
  size_t parts = count / CHECK_MIN;
  size_t cpus = (size_t)usable_cpus();
  if (parts > cpus) parts = cpus;
  if (parts > CHECKERS_MAX) parts = CHECKERS_MAX;
  if (parts < 1) parts = 1;
  Checker part[CHECKERS_MAX];
  pthread_t thread[CHECKERS_MAX];
  int started[CHECKERS_MAX];
  for (size_t k = 0; k < parts; k++) part[k] = Checker{lines, count * k / parts, count * (k + 1) / parts, is_dir->data()};
  // Part 0 is this thread's own; a thread that cannot start is run here.
  for (size_t k = 1; k < parts; k++) started[k] = pthread_create(&thread[k], NULL, check_part, &part[k]) == 0;
  check_part(&part[0]);
  for (size_t k = 1; k < parts; k++) {
    if (started[k]) pthread_join(thread[k], NULL);
    else check_part(&part[k]);
  }
}
