/*
 * Maps the start of a file privately for reading, and lets a reading of it survive SIGBUS.
 * run_map_guarded installs one handler for the process and leaves a jump buffer in a thread-local
 * pointer; the fault arrives on the thread that caused it, so on_bus jumps back through that
 * thread's own buffer.
 */
#include "sys/mapped_file.h"

#include <errno.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

MappedFile::MappedFile(MappedFile&& other) noexcept : data(other.data), len(other.len) {
  other.data = nullptr;
  other.len = 0;
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    reset();
    data = other.data;
    len = other.len;
    other.data = nullptr;
    other.len = 0;
  }
  return *this;
}

const void* map_give_back(const void* from, const void* to) {
  uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  // Start rounds up and stop rounds down: with 4096-byte pages, 5000 to 13000 becomes 8192 to
  // 12288, and 12288 is returned.
  uintptr_t start = ((uintptr_t)from + page - 1) & ~(page - 1);
  uintptr_t stop = (uintptr_t)to & ~(page - 1);
  if (stop <= start) return from;
  madvise((void*)start, stop - start, MADV_DONTNEED);
  return (const void*)stop;
}

void MappedFile::reset() {
  if (data) munmap((void*)data, len);
  data = nullptr;
  len = 0;
}

int map_file(int fd, size_t len, MappedFile* m, SysError* err) {
  m->reset();
  // mmap refuses a length of zero, so an empty file succeeds with no map.
  if (len == 0) return 1;
  void* p = mmap(NULL, len, PROT_READ, MAP_PRIVATE, fd, 0);
  if (p == MAP_FAILED) return sys_fail(err, errno, "cannot read");
  m->data = (const char*)p;
  m->len = len;
  return 1;
}

// Where the guarded function of this thread began; NULL outside one.
static thread_local sigjmp_buf* t_guard = NULL;
static pthread_once_t g_installed = PTHREAD_ONCE_INIT;

static void on_bus(int sig) {
  sigjmp_buf* back = t_guard;
  if (back) siglongjmp(*back, 1);
  // A fault of some other kind: the default action, once the instruction runs again.
  signal(sig, SIG_DFL);
}

static void install(void) {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_bus;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGBUS, &sa, NULL);
}

int run_map_guarded(void (*fn)(void*), void* ctx) {
  pthread_once(&g_installed, install);
  sigjmp_buf here;
  // The mask is saved so that the jump back unblocks SIGBUS again.
  if (sigsetjmp(here, 1) != 0) {
    t_guard = NULL;
    return 0;
  }
  // Set only once sigsetjmp has filled the buffer. Guards do not nest: an inner one leaves NULL
  // behind.
  t_guard = &here;
  fn(ctx);
  t_guard = NULL;
  return 1;
}
