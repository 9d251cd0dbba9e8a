// Which of many index lines name a directory that exists. One stat after
// another was most of what /list of a short name cost at a large index;
// a long list is checked by several threads at once.
#ifndef VORLIX_TOOL_EXISTING_DIRS_H
#define VORLIX_TOOL_EXISTING_DIRS_H

#include <pthread.h>
#include <stddef.h>

#include <vector>

#include "index/lines.h"

// Sets (*is_dir)[i] to 1 when lines[i] (at most INDEX_LINE_MAX bytes)
// names an existing directory, else 0.
void existing_dirs(const Line* lines, size_t count, std::vector<unsigned char>* is_dir);

// The same checks run by threads of their own while the caller goes on
// (a lookup starts the chooser meanwhile), in parts of consecutive lines
// that can be taken in order as each is done. A thread takes the next part
// not yet taken, and so does the caller while it waits: on a busy machine,
// where the threads may not get a CPU for a while, the caller checks them
// itself. The destructor waits for the parts still being checked.
class DirChecks {
 public:
  struct Part {
    const Line* lines;
    size_t begin, end;
    unsigned char* out;
  };

  DirChecks(const Line* lines, size_t count);
  ~DirChecks();
  DirChecks(const DirChecks&) = delete;
  DirChecks& operator=(const DirChecks&) = delete;

  size_t parts() const { return parts_.size(); }
  // Waits for part k; its lines [begin, end) have their answers in is_dir().
  const Part& wait_part(size_t k);
  const std::vector<unsigned char>& is_dir() const { return is_dir_; }

 private:
  static void* work(void* self);
  // Checks the next part not yet taken; 0 when all are taken.
  int check_next();

  std::vector<Line> lines_;  // a copy: the caller may reorder its own meanwhile
  std::vector<unsigned char> is_dir_;
  std::vector<Part> parts_;
  std::vector<pthread_t> threads_;
  std::vector<unsigned char> done_;  // under mutex_
  size_t next_ = 0;                  // the next part to take, under mutex_
  pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t part_done_ = PTHREAD_COND_INITIALIZER;
};

#endif
