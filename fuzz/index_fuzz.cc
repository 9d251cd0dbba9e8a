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

// The reading rules stated plainly, a byte at a time: text-mode
// translation, then pieces of at most 1999 bytes up to and including a
// line feed, each cut at its first NUL and scored by the engine's rule for
// one entry. The load, which passes over lines it proves cannot match,
// must give each entry this score, and keep exactly the matches' paths.
static int g_scores[MAX_DIRS + 1];
static size_t g_lengths[MAX_DIRS + 1];
static char g_text[1 << 16];

static int plain_entries(const uint8_t* raw, size_t n, const EntryPattern* p, char** paths) {
  size_t len = 0;
  for (size_t i = 0; i < n; i++) {
    if (raw[i] == '\r' && i + 1 < n && raw[i + 1] == '\n') continue;
    if (raw[i] == 0x1A && i + 1 == n) continue;
    g_text[len++] = (char)raw[i];
  }
  int count = 0;
  for (size_t at = 0; at < len;) {
    size_t k = 0;
    while (k < LINE_BUF_SIZE - 1 && at + k < len && g_text[at + k] != '\n') k++;
    size_t piece = k < LINE_BUF_SIZE - 1 && at + k < len ? k + 1 : k;  // the LF fits
    size_t entry = strnlen(g_text + at, k);
    g_scores[count] = entry_score(p, g_text + at, entry);
    g_lengths[count] = entry;
    paths[count++] = g_text + at;
    at += piece;
  }
  return count;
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
  static char* plain_paths[MAX_DIRS + 1];
  int plain = g_size <= sizeof g_text ? plain_entries(g_data, g_size, &pattern, plain_paths) : list.length;
  if (plain != list.length) abort();
  for (int i = 0; i < plain && g_size <= sizeof g_text; i++) {
    const Candidate& c = list.entries[i];
    if (c.score != g_scores[i] || (c.path != NULL) != (c.score != NO_MATCH)) abort();
    if (c.path && (strlen(c.path) != g_lengths[i] || memcmp(c.path, plain_paths[i], g_lengths[i]) != 0))
      abort();
  }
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
