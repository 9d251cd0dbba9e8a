#include "tool/destination.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "sys/file_io.h"
#include "tool/say.h"

int destination_emit(const Context* cx, const char* path, size_t len) {
  const char* end = cx->from_glue ? DESTINATION_MARKER : "\n";
  size_t end_len = strlen(end);
  char* text = (char*)malloc(len + end_len);
  if (!text) return STATUS_NOTHING;
  memcpy(text, path, len);
  memcpy(text + len, end, end_len);
  SysError err = {0, NULL};
  int ok = write_all(cx->from_glue ? 3 : 1, text, len + end_len, &err);
  free(text);
  if (!ok) {
    say("cannot hand the directory to the shell: %s", strerror(err.code));
    return STATUS_NOTHING;
  }
  return STATUS_CHANGED;
}
