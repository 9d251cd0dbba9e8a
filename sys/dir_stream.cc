#include "sys/dir_stream.h"

DirStream dir_stream_of(UniqueFd fd) {
  if (!fd.valid()) return DirStream();
  DIR* d = fdopendir(fd.get());
  // The listing closes the descriptor from here on.
  if (d) (void)fd.release();
  return DirStream(d);
}
