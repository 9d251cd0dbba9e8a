// Index loading, scoring and the sort on arbitrary file bytes. The first
// bytes choose the wanted name and the mode; the rest is the index file,
// delivered in reads of varying size.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "match/load_index.h"
#include "match/order.h"
#include "match/lookup.h"

static const uint8_t* g_data;
static size_t g_size, g_pos, g_chunk;

static ssize_t fuzz_read(int, void* buf, size_t n) {
  size_t left = g_size - g_pos;
  if (n > left) n = left;
  if (n > g_chunk) n = g_chunk;
  memcpy(buf, g_data + g_pos, n);
  g_pos += n;
  return (ssize_t)n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  int exact = data[0] & 1;
  g_chunk = 1 + (data[0] >> 1) * 97;
  size_t name_len = data[1] % 16;
  if (name_len > size - 2) name_len = size - 2;
  char name[32] = {0};
  memcpy(name, data + 2, name_len);
  g_data = data + 2 + name_len;
  g_size = size - 2 - name_len;
  g_pos = 0;

  EntryPattern pattern;
  if (!entry_pattern_make(&pattern, name, exact)) abort();
  static TextStream s;
  text_stream_attach(&s, -1, fuzz_read);
  CandidateList list = {(Candidate*)malloc(sizeof(Candidate) * MAX_DIRS), 0};
  if (!load_index(&s, &pattern, &list)) abort();
  entry_pattern_free(&pattern);
  int matches = sort_matches(&list);
  for (int i = 0; i < list.length; i++) {
    const Candidate& c = list.entries[i];
    if (c.score < 0 || c.score > NO_MATCH) abort();
    if ((i < matches) != (c.score != NO_MATCH)) abort();
    if (c.path && strlen(c.path) >= LINE_BUF_SIZE) abort();
    if (i > 0 && i < matches && qcmp(&list.entries[i - 1], &c) > 0) abort();
  }
  free_candidates(&list);
  return 0;
}
