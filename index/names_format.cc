/*
 * Sums a names file at two levels and bounds its header's counts: each block's sum is seeded with
 * the block's number, and the header's sum covers the list of block sums, so blocks must be summed
 * before the header.
 */
#include "index/names_format.h"

uint64_t names_checksum(const char* data, size_t len, uint64_t seed) {
  const uint64_t k = 0x9E3779B97F4A7C15ull;
  uint64_t h[4] = {seed ^ len, seed + k, seed - k, ~seed};
  size_t i = 0;
  for (; i + 32 <= len; i += 32)
    for (int l = 0; l < 4; l++) {
      uint64_t w;
      memcpy(&w, data + i + 8 * l, 8);
      h[l] = (h[l] ^ w) * k;
      h[l] ^= h[l] >> 31;
    }
  // Up to 31 leftover bytes all go into lane 0, whose start also mixes in the length.
  for (; i < len; i++) h[0] = (h[0] ^ (unsigned char)data[i]) * k;
  uint64_t out = 0;
  for (int l = 0; l < 4; l++) out = (out ^ h[l]) * k, out ^= out >> 29;
  return out;
}

uint64_t names_head_sum(const NamesHeader& h, const char* sums, size_t sums_len) {
  NamesHeader plain = h;
  // Zeroed in a copy, so the result doesn't depend on the sum already stored.
  plain.head_sum = 0;
  return names_checksum(sums, sums_len, names_checksum((const char*)&plain, sizeof plain, NAMES_VERSION));
}

bool names_counts_bounded(const NamesHeader& h) {
  if (h.offset_width != names_offset_width(h.text_len)) return false;
  if (h.names_bytes > h.text_len + 1 || h.names_bytes > UINT32_MAX) return false;
  if (h.name_count > h.names_bytes || h.name_count > h.line_count) return false;
  // An entry takes at least two bytes with its LF, which the last may lack: 5 bytes of text allow
  // (5 + 1) / 2 = 3 lines.
  if (h.line_count > (h.text_len + 1) / 2 || h.line_count > UINT32_MAX) return false;
  if (h.short_count > NAMES_SHORT_KEYS || h.in_order > 1) return false;
  if (h.bucket_bits < NAMES_BUCKET_BITS_MIN || h.bucket_bits > NAMES_BUCKET_BITS_MAX) return false;
  // A 32-bit step takes at most five LEB128 bytes; names_bytes, bounded above, keeps the product
  // from overflowing.
  return h.posting_bytes <= 5 * h.names_bytes && h.posting_bytes <= UINT32_MAX;
}

void names_reseal(char* file, size_t len) {
  NamesHeader h;
  if (len < sizeof h) return;
  memcpy(&h, file, sizeof h);
  if (!names_counts_bounded(h)) return;
  NamesLayout l = names_layout(h);
  if (l.file_len != len) return;
  for (uint64_t b = 0; b < l.blocks; b++) {
    uint64_t from = sizeof h + (b << NAMES_BLOCK_SHIFT);
    // The last block may be short, ending where the sums begin.
    uint64_t n = l.sums_at - from < NAMES_BLOCK ? l.sums_at - from : NAMES_BLOCK;
    uint64_t sum = names_checksum(file + from, n, b);
    memcpy(file + l.sums_at + 8 * b, &sum, 8);
  }
  h.head_sum = names_head_sum(h, file + l.sums_at, 8 * l.blocks);
  memcpy(file, &h, sizeof h);
}
