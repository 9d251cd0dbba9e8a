#include "match/name_key.h"

#include <string.h>

// Only the backslash separates components.
static const char* last_component(const char* text) {
  const char* slash = strrchr(text, '\\');
  return slash ? slash + 1 : text;
}

int schnipp(char* key, const char* text) {
  const char* part = last_component(text);
  size_t len = strlen(part);
  if (len >= (size_t)LINE_BUF_SIZE) {
    key[0] = '\0';
    return -1;
  }
  for (size_t i = 0; i < len; i++) key[i] = (char)fold_ascii_upper((unsigned char)part[i]);
  key[len] = '\0';
  return (int)len;
}
