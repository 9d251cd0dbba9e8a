// A stdio stream that writes into a std::string: the glue and the quoting
// write to a FILE*, and some callers want the text itself.
#ifndef VORLIX_SHELL_STRING_FILE_H
#define VORLIX_SHELL_STRING_FILE_H

#include <stdio.h>

#include <string>

class StringFile {
 public:
  StringFile();
  ~StringFile();
  StringFile(const StringFile&) = delete;
  StringFile& operator=(const StringFile&) = delete;

  // NULL when the stream could not be made.
  FILE* get() { return f_; }
  // Closes the stream and hands over what was written; false when the
  // stream could not be made or a write failed.
  bool finish(std::string* out);

 private:
  static ssize_t append(void* self, const char* data, size_t len);
  std::string text_;
  FILE* f_;
};

#endif
