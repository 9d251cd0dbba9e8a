// The floor a parallel walk is measured against: N threads, each with its
// own descriptor table, a stack of paths each and one shared queue, getdents64
// and open, counting directories (hidden ones too, symlinks not followed).
//   min_walk [--threads N] DIR
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

static std::mutex lock;
static std::condition_variable wake;
static std::vector<std::string> shared;
static int idle = 0, threads = 0, done = 0;
static std::atomic<int> waiting{0};
static std::atomic<long> dirs{0};

static bool take(std::string* out) {
  std::unique_lock<std::mutex> hold(lock);
  while (shared.empty() && !done) {
    if (++idle == threads) {
      done = 1;
      wake.notify_all();
      break;
    }
    waiting++;
    wake.wait(hold);
    waiting--;
    idle--;
  }
  if (shared.empty()) return false;
  *out = std::move(shared.back());
  shared.pop_back();
  return true;
}

static void run() {
  unshare(CLONE_FILES);
  std::vector<std::string> stack;
  char buf[32768];
  long found = 0;
  for (;;) {
    std::string path;
    if (!stack.empty()) {
      path = std::move(stack.back());
      stack.pop_back();
    } else if (!take(&path)) {
      break;
    }
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    for (long n; (n = getdents64(fd, buf, sizeof buf)) > 0;) {
      for (long off = 0; off < n;) {
        struct dirent64* d = (struct dirent64*)(buf + off);
        off += d->d_reclen;
        const char* s = d->d_name;
        if (d->d_type != DT_DIR || (s[0] == '.' && (!s[1] || (s[1] == '.' && !s[2])))) continue;
        stack.push_back(path + "/" + s);
        found++;
      }
    }
    close(fd);
    // Others wait: hand them the oldest half, the subtrees nearest the root.
    if (waiting.load(std::memory_order_relaxed) && stack.size() > 1) {
      std::lock_guard<std::mutex> hold(lock);
      size_t give = stack.size() / 2;
      for (size_t i = 0; i < give; i++) shared.push_back(std::move(stack[i]));
      stack.erase(stack.begin(), stack.begin() + give);
      wake.notify_all();
    }
  }
  dirs += found;
}

int main(int argc, char** argv) {
  int n = (int)std::thread::hardware_concurrency();
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
  int i = 1;
  if (argc > 2 && strcmp(argv[1], "--threads") == 0) n = atoi(argv[2]), i = 3;
  if (i + 1 != argc) return fprintf(stderr, "usage: min_walk [--threads N] DIR\n"), 2;
  threads = n;
  shared.push_back(argv[i]);
  std::vector<std::thread> others;
  for (int t = 1; t < n; t++) others.emplace_back(run);
  run();
  for (std::thread& t : others) t.join();
  printf("%ld\n", dirs.load() + 1);
  return 0;
}
