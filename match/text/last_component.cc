#include "match/text/last_component.h"

#include <string.h>

size_t last_component_start(const char* text, size_t len, char separator) {
  // From the end: the component is short, the line may not be.
  const char* at = len ? (const char*)memrchr(text, separator, len) : NULL;
  return at ? (size_t)(at - text) + 1 : 0;
}
