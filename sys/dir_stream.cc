#include "sys/dir_stream.h"

#include <unistd.h>

DirStream dir_stream_of(int fd) {
  if (fd < 0) return DirStream();
  DIR* d = fdopendir(fd);
  if (!d) close(fd);
  return DirStream(d);
}
