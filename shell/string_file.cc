#include "shell/string_file.h"

// fopencookie rather than open_memstream: the text lands in a string we
// own, not in a buffer that must be given back with free().
StringFile::StringFile() {
  cookie_io_functions_t io = {NULL, append, NULL, NULL};
  f_ = fopencookie(this, "w", io);
}

StringFile::~StringFile() {
  if (f_) fclose(f_);
}

ssize_t StringFile::append(void* self, const char* data, size_t len) {
  ((StringFile*)self)->text_.append(data, len);
  return (ssize_t)len;
}

bool StringFile::finish(std::string* out) {
  if (!f_) return false;
  bool ok = fclose(f_) == 0;
  f_ = NULL;
  if (ok) *out = std::move(text_);
  return ok;
}
