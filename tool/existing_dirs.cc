#include "tool/existing_dirs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "index/line_rules.h"
#include "sys/process.h"

// Fewer lines than this an extra thread does not pay for.
enum { CHECK_MIN = 512, CHECKERS_MAX = 16 };

using Part = DirChecks::Part;

// How many leading bytes every line of the part shares, cut back to just
// after a separator: the directory they all lie below.
static size_t shared_dir(const Part* k) {
  const Line& first = k->lines[k->begin];
  size_t n = first.len;
  for (size_t i = k->begin + 1; i < k->end && n > 0; i++) {
    const Line& l = k->lines[i];
    size_t m = 0;
    while (m < n && m < l.len && l.text[m] == first.text[m]) m++;
    n = m;
  }
  while (n > 0 && first.text[n - 1] != '\\') n--;
  return n;
}

// The path walk is most of a stat: each path is looked up from the
// directory the part's paths share, opened once, so that the kernel walks
// only the components that differ (with /tmp/x/many/pN/doc, two of five).
static void* check_part(void* arg) {
  const Part* k = (const Part*)arg;
  if (k->begin >= k->end) return NULL;
  char path[INDEX_LINE_MAX + 1];
  size_t shared = shared_dir(k);
  int dir = -1;
  if (shared > 1) {
    index_path_for_line(path, k->lines[k->begin].text, shared);
    dir = open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  size_t skip = dir >= 0 ? shared : 0;
  for (size_t i = k->begin; i < k->end; i++) {
    index_path_for_line(path, k->lines[i].text + skip, k->lines[i].len - skip);
    struct stat st;
    // An empty rest is the shared directory itself.
    int r = dir >= 0 ? fstatat(dir, path[0] ? path : ".", &st, 0) : stat(path, &st);
    k->out[i] = (unsigned char)(r == 0 && S_ISDIR(st.st_mode));
  }
  if (dir >= 0) close(dir);
  return NULL;
}

// How many threads, the caller's own included, check `count` lines.
static size_t checker_count(size_t count) {
  size_t n = count / CHECK_MIN;
  size_t cpus = (size_t)usable_cpus();
  if (n > cpus) n = cpus;
  if (n > CHECKERS_MAX) n = CHECKERS_MAX;
  return n < 1 ? 1 : n;
}

void existing_dirs(const Line* lines, size_t count, std::vector<unsigned char>* is_dir) {
  DirChecks checks(lines, count);
  for (size_t k = 0; k < checks.parts(); k++) checks.wait_part(k);
  *is_dir = checks.is_dir();
}

// Parts small enough that the first reaches the engine early and that the
// last threads to finish have little left.
enum { PART_LINES = 256 };

DirChecks::DirChecks(const Line* lines, size_t count)
    : lines_(lines, lines + count), is_dir_(count, 0) {
  size_t parts = count ? (count + PART_LINES - 1) / PART_LINES : 1;
  for (size_t k = 0; k < parts; k++)
    parts_.push_back(Part{lines_.data(), k * PART_LINES, std::min(count, (k + 1) * PART_LINES), is_dir_.data()});
  done_.assign(parts, 0);
  // The caller is one of the checkers; a thread that cannot start leaves
  // its share to the others.
  size_t helpers = std::min(checker_count(count), parts) - 1;
  for (size_t t = 0; t < helpers; t++) {
    pthread_t th;
    if (pthread_create(&th, NULL, work, this) == 0) threads_.push_back(th);
  }
}

void* DirChecks::work(void* self) {
  while (((DirChecks*)self)->check_next()) {
  }
  return NULL;
}

int DirChecks::check_next() {
  pthread_mutex_lock(&mutex_);
  size_t k = next_ < parts_.size() ? next_++ : parts_.size();
  pthread_mutex_unlock(&mutex_);
  if (k == parts_.size()) return 0;
  check_part(&parts_[k]);
  pthread_mutex_lock(&mutex_);
  done_[k] = 1;
  pthread_cond_broadcast(&part_done_);
  pthread_mutex_unlock(&mutex_);
  return 1;
}

const Part& DirChecks::wait_part(size_t k) {
  for (;;) {
    pthread_mutex_lock(&mutex_);
    int done = done_[k], left = next_ < parts_.size();
    // Nothing left to take: part k is being checked by a thread.
    while (!done && !left) {
      pthread_cond_wait(&part_done_, &mutex_);
      done = done_[k];
    }
    pthread_mutex_unlock(&mutex_);
    if (done) return parts_[k];
    check_next();
  }
}

DirChecks::~DirChecks() {
  for (pthread_t th : threads_) pthread_join(th, NULL);
  pthread_mutex_destroy(&mutex_);
  pthread_cond_destroy(&part_done_);
}
