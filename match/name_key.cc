/*
 * Reduces a path to the folded key that names are compared by; schnipp only measures the text and
 * leaves the cutting to name_key_of.
 */
#include "match/name_key.h"

#include <string.h>

#include "match/candidate_list.h"
#include "match/text/last_component.h"

int schnipp(char* key, const char* text) { return name_key_of(key, text, strlen(text)); }

int name_key_of(char* key, const char* text, size_t length) {
  // Only the backslash separates components.
  size_t start = last_component_start(text, length, INDEX_SEPARATOR);
  const char* part = text + start;
  size_t len = length - start;
  // The NUL needs a byte too, so 1999 bytes fit and 2000 do not.
  if (len >= (size_t)LINE_BUF_SIZE) {
    key[0] = '\0';
    return -1;
  }
  ascii_fold_copy(key, part, len);
  key[len] = '\0';
  return (int)len;
}
