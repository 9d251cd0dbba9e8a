#include "index/fold_search.h"

#include <emmintrin.h>
#include <string.h>

#include "match/name_key.h"

int fold_equal(const char* a, const char* key, size_t m) {
  for (size_t i = 0; i < m; i++)
    if (fold_ascii_upper((unsigned char)a[i]) != (unsigned char)key[i]) return 0;
  return 1;
}

// A letter matches both its cases after OR 0x20 (only 'A' and 'a' give
// 'a'); any other byte must match exactly.
struct ByteProbe {
  unsigned char or_mask;
  unsigned char want;
};

static ByteProbe probe_for(unsigned char k) {
  if (k >= 'A' && k <= 'Z') return ByteProbe{0x20, (unsigned char)(k | 0x20)};
  return ByteProbe{0, k};
}

static inline int probe_hit(ByteProbe p, unsigned char c) { return (unsigned char)(c | p.or_mask) == p.want; }

// Sixteen starting places at a time: the key's first and last bytes must
// both fit before the whole key is compared.
size_t fold_search(const char* buf, size_t n, size_t from, const char* key, size_t m) {
  if (m == 0) return from <= n ? from : n;
  if (m > n || from > n - m) return n;
  ByteProbe first = probe_for((unsigned char)key[0]);
  ByteProbe last = probe_for((unsigned char)key[m - 1]);
  const __m128i f_or = _mm_set1_epi8((char)first.or_mask), f_want = _mm_set1_epi8((char)first.want);
  const __m128i l_or = _mm_set1_epi8((char)last.or_mask), l_want = _mm_set1_epi8((char)last.want);
  size_t limit = n - m;  // last possible start
  size_t i = from;
  while (i + 16 <= limit + 1) {
    __m128i a = _mm_loadu_si128((const __m128i*)(buf + i));
    __m128i b = _mm_loadu_si128((const __m128i*)(buf + i + m - 1));
    __m128i ea = _mm_cmpeq_epi8(_mm_or_si128(a, f_or), f_want);
    __m128i eb = _mm_cmpeq_epi8(_mm_or_si128(b, l_or), l_want);
    unsigned mask = (unsigned)_mm_movemask_epi8(_mm_and_si128(ea, eb));
    while (mask) {
      unsigned bit = (unsigned)__builtin_ctz(mask);
      if (fold_equal(buf + i + bit, key, m)) return i + bit;
      mask &= mask - 1;
    }
    i += 16;
  }
  for (; i <= limit; i++)
    if (probe_hit(first, (unsigned char)buf[i]) && fold_equal(buf + i, key, m)) return i;
  return n;
}
