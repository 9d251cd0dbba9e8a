/*
 * Cuts a line after its last separator without copying, so the caller's bytes must outlive the
 * view.
 */
#include "index/line_component.h"

#include "match/text/last_component.h"

std::string_view line_last_component(const char* text, size_t len) {
  size_t start = last_component_start(text, len, INDEX_SEPARATOR);
  return std::string_view(text + start, len - start);
}
