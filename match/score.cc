#include "match/score.h"

#include <string.h>

#include "match/candidate_list.h"

int compare_char_order(const char* line_key, const char* pattern_key, int exact) {
  if (exact) return strcmp(line_key, pattern_key) == 0 ? 0 : NO_MATCH;
  // Equal keys are a match at offset 0 too, so one search decides.
  const char* hit = strstr(line_key, pattern_key);
  if (!hit) return NO_MATCH;
  if (hit == line_key && strcmp(line_key, pattern_key) == 0) return 0;
  size_t offset = (size_t)(hit - line_key);
  // A match far into a long name stays a match, ranked last among matches.
  if (offset >= (size_t)(NO_MATCH - 2)) return NO_MATCH - 1;
  return 1 + (int)offset;
}
