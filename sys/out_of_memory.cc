#include "sys/out_of_memory.h"

#include <unistd.h>

#include <new>

// No allocation here: there is no memory to be had. _exit rather than
// exit, as the destructors and buffers of a process stopped part way
// through owe nothing to the files.
static void out_of_memory() {
  static const char kSaid[] = "vorlix: out of memory\n";
  (void)!write(2, kSaid, sizeof kSaid - 1);
  _exit(1);
}

void out_of_memory_handler_install() { std::set_new_handler(out_of_memory); }
