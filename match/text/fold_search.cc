#include "match/text/fold_search.h"

#include <emmintrin.h>
#include <immintrin.h>
#include <string.h>
// The C library's header is C: C++ under clang has no _Bool.
#if defined(__clang__) && !defined(_Bool)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif

#include <atomic>

#include "match/text/ascii_fold.h"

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
      if (ascii_fold_equal(buf + i + bit, key, m)) return i + bit;
      mask &= mask - 1;
    }
    i += 16;
  }
  for (; i <= limit; i++)
    if (probe_hit(first, (unsigned char)buf[i]) && ascii_fold_equal(buf + i, key, m)) return i;
  return n;
}

// 1 when a backslash comes at or after `at` before the next line feed (or
// n): a key that ended there lies in a component other than the line's last.
static int backslash_before_line_end(const char* buf, size_t n, size_t at) {
  for (; at < n; at++) {
    if (buf[at] == '\n') return 0;
    if (buf[at] == '\\') return 1;
  }
  return 0;
}

// The places of a block (bits of `hits`) that may lie in a line's last
// component, given the masks of backslashes and line feeds over the first
// `width` bytes from the block's start (at most 63): the key ends past
// those, or a line feed or their end comes after it before any backslash.
// Most places where a short key fits lie in earlier components (a key "ix"
// in every parent named "unix"), and this rules them out without a look at
// each. Adding the ends of keys inside runs of other bytes to the mask of
// those runs carries each to the delimiter that ends its run, or to bit
// `width`; a key that ends on a delimiter reaches it as it stands, and
// stays out of the sum, where it would carry on.
static inline int may_be_last(unsigned hits, unsigned long long backslashes,
                              unsigned long long line_feeds, size_t m, unsigned width) {
  if (m >= 32) return hits != 0;
  unsigned long long inside = (1ull << width) - 1;
  unsigned long long others = ~(backslashes | line_feeds) & inside;
  unsigned long long ends = (unsigned long long)hits << m;
  unsigned long long reached = ((others + (ends & others)) & ~others) | (ends & inside & ~others);
  return (ends & ~inside) || (reached & (line_feeds | (1ull << width)));
}

// The first of a block's places where the whole key fits in a line's last
// component, or (size_t)-1.
static size_t first_in_last_component(const char* buf, size_t n, size_t block, unsigned width,
                                      unsigned hits, unsigned long long backslashes,
                                      unsigned long long line_feeds, const char* key, size_t m) {
  for (; hits; hits &= hits - 1) {
    unsigned bit = (unsigned)__builtin_ctz(hits);
    // The two bytes probed are the whole of a key of one or two.
    if (m > 2 && !ascii_fold_equal(buf + block + bit, key, m)) continue;
    unsigned end = bit + (unsigned)m;
    int earlier;
    if (end < width && ((backslashes | line_feeds) >> end))
      earlier = (int)((backslashes >> (end + (unsigned)__builtin_ctzll((backslashes | line_feeds) >> end))) & 1);
    else
      earlier = backslash_before_line_end(buf, n, end < width ? block + width : block + end);
    if (!earlier) return block + bit;
  }
  return (size_t)-1;
}

// Two bytes of the key that must both fit before the whole key is
// compared: the two that paths hold least often, so that few places pass.
struct KeyProbes {
  ByteProbe one, two;
  size_t at_one, at_two;
};

// How often a byte (a letter in either case) is met in paths, roughly:
// the later in this list, the rarer; bytes not in it rarer still.
static constexpr char kCommonFirst[] = "\\eotmarisncbphlf2vg.01duk9x_-4735687wyjzq";

struct Commonness {
  unsigned char of[256];
};

// Made when compiled: the search is started again after every candidate.
static constexpr Commonness commonness_table() {
  Commonness t{};
  for (size_t k = 0; k + 1 < sizeof kCommonFirst; k++) {
    unsigned char c = (unsigned char)kCommonFirst[k];
    t.of[c] = (unsigned char)(sizeof kCommonFirst - k);
    if (c >= 'a' && c <= 'z') t.of[c - 0x20] = t.of[c];
  }
  return t;
}

static constexpr Commonness kCommonness = commonness_table();

static int commonness(unsigned char c) { return kCommonness.of[c]; }

static KeyProbes probes_for(const char* key, size_t m) {
  size_t one = 0, two = m - 1;
  if (m > 2) {
    one = 0;
    for (size_t k = 1; k < m; k++)
      if (commonness((unsigned char)key[k]) < commonness((unsigned char)key[one])) one = k;
    two = one == 0 ? 1 : 0;
    for (size_t k = 0; k < m; k++)
      if (k != one && commonness((unsigned char)key[k]) < commonness((unsigned char)key[two])) two = k;
    if (two < one) {
      size_t t = one;
      one = two;
      two = t;
    }
  }
  return KeyProbes{probe_for((unsigned char)key[one]), probe_for((unsigned char)key[two]), one, two};
}

static size_t last_component_sse2(const char* buf, size_t n, size_t i, const char* key, size_t m,
                                  KeyProbes kp) {
  const __m128i o_or = _mm_set1_epi8((char)kp.one.or_mask), o_want = _mm_set1_epi8((char)kp.one.want);
  const __m128i t_or = _mm_set1_epi8((char)kp.two.or_mask), t_want = _mm_set1_epi8((char)kp.two.want);
  const __m128i bs = _mm_set1_epi8('\\'), lf = _mm_set1_epi8('\n');
  size_t limit = n - m;
  for (; i + 16 <= limit + 1; i += 16) {
    __m128i x = _mm_loadu_si128((const __m128i*)(buf + i + kp.at_one));
    __m128i y = _mm_loadu_si128((const __m128i*)(buf + i + kp.at_two));
    __m128i ex = _mm_cmpeq_epi8(_mm_or_si128(x, o_or), o_want);
    __m128i ey = _mm_cmpeq_epi8(_mm_or_si128(y, t_or), t_want);
    unsigned hits = (unsigned)_mm_movemask_epi8(_mm_and_si128(ex, ey));
    if (!hits) continue;
    __m128i a = _mm_loadu_si128((const __m128i*)(buf + i));
    unsigned long long backslashes = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(a, bs));
    unsigned long long line_feeds = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(a, lf));
    if (!may_be_last(hits, backslashes, line_feeds, m, 16)) continue;
    size_t at = first_in_last_component(buf, n, i, 16, hits, backslashes, line_feeds, key, m);
    if (at != (size_t)-1) return at;
  }
  for (; i <= limit; i++)
    if (probe_hit(kp.one, (unsigned char)buf[i + kp.at_one]) &&
        probe_hit(kp.two, (unsigned char)buf[i + kp.at_two]) && ascii_fold_equal(buf + i, key, m) &&
        !backslash_before_line_end(buf, n, i + m))
      return i;
  return n;
}

// Blocks are taken in stretches; where places were frequent in the last
// one (a short key in many parents), the next is searched without a branch
// on each block's places, which the processor could not foretell.
enum { STRETCH = 4096, FREQUENT = STRETCH / 32 / 8 };

// The masks of a byte over 64 bytes, of which the first 63 count.
__attribute__((target("avx2"))) static inline unsigned long long mask63(__m256i lo, __m256i hi,
                                                                        __m256i byte) {
  unsigned long long l = (unsigned)_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, byte));
  unsigned long long h = (unsigned)_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, byte));
  return (l | h << 32) & ~(1ull << 63);
}

// The 32 starting places at `at` where both probed key bytes match.
__attribute__((target("avx2"))) static inline unsigned probe_hits_avx2(const char* at, KeyProbes kp,
                                                                       __m256i o_or, __m256i o_want,
                                                                       __m256i t_or, __m256i t_want) {
  __m256i x = _mm256_loadu_si256((const __m256i*)(at + kp.at_one));
  __m256i y = _mm256_loadu_si256((const __m256i*)(at + kp.at_two));
  __m256i ex = _mm256_cmpeq_epi8(_mm256_or_si256(x, o_or), o_want);
  __m256i ey = _mm256_cmpeq_epi8(_mm256_or_si256(y, t_or), t_want);
  return (unsigned)_mm256_movemask_epi8(_mm256_and_si256(ex, ey));
}

// Thirty-two starting places at a time where the processor has AVX2, each
// block's delimiters seen 63 bytes ahead so that a place near its end is
// decided there too; the end of the buffer goes to the SSE2 loop.
__attribute__((target("avx2"))) static size_t last_component_avx2(const char* buf, size_t n,
                                                                  size_t i, const char* key,
                                                                  size_t m, KeyProbes kp) {
  const __m256i o_or = _mm256_set1_epi8((char)kp.one.or_mask);
  const __m256i o_want = _mm256_set1_epi8((char)kp.one.want);
  const __m256i t_or = _mm256_set1_epi8((char)kp.two.or_mask);
  const __m256i t_want = _mm256_set1_epi8((char)kp.two.want);
  const __m256i bs = _mm256_set1_epi8('\\'), lf = _mm256_set1_epi8('\n');
  // Blocks whose last start and 64 bytes of view lie in the buffer.
  if (n < 64 || n - m + 1 < 32) return last_component_sse2(buf, n, i, key, m, kp);
  size_t stop = n - 63 < n - m - 30 ? n - 63 : n - m - 30;
  unsigned busy = 0;  // blocks with places in the last stretch
  while (i < stop) {
    size_t stretch_end = stop - i > STRETCH ? i + STRETCH : stop;
    unsigned seen = 0;
    if (busy >= FREQUENT) {
      // Each block's delimiters are the second half of the last one's view.
      __m256i a = _mm256_loadu_si256((const __m256i*)(buf + i));
      unsigned long long bs_here = (unsigned)_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, bs));
      unsigned long long lf_here = (unsigned)_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, lf));
      for (; i < stretch_end; i += 32) {
        unsigned hits = probe_hits_avx2(buf + i, kp, o_or, o_want, t_or, t_want);
        __m256i c = _mm256_loadu_si256((const __m256i*)(buf + i + 32));
        unsigned long long bs_next = (unsigned)_mm256_movemask_epi8(_mm256_cmpeq_epi8(c, bs));
        unsigned long long lf_next = (unsigned)_mm256_movemask_epi8(_mm256_cmpeq_epi8(c, lf));
        unsigned long long backslashes = (bs_here | bs_next << 32) & ~(1ull << 63);
        unsigned long long line_feeds = (lf_here | lf_next << 32) & ~(1ull << 63);
        bs_here = bs_next;
        lf_here = lf_next;
        seen += hits != 0;
        if (!may_be_last(hits, backslashes, line_feeds, m, 63)) continue;
        size_t at = first_in_last_component(buf, n, i, 63, hits, backslashes, line_feeds, key, m);
        if (at != (size_t)-1) return at;
      }
    } else {
      for (; i < stretch_end; i += 32) {
        unsigned hits = probe_hits_avx2(buf + i, kp, o_or, o_want, t_or, t_want);
        if (!hits) continue;
        seen++;
        __m256i a = _mm256_loadu_si256((const __m256i*)(buf + i));
        __m256i c = _mm256_loadu_si256((const __m256i*)(buf + i + 32));
        unsigned long long backslashes = mask63(a, c, bs), line_feeds = mask63(a, c, lf);
        if (!may_be_last(hits, backslashes, line_feeds, m, 63)) continue;
        size_t at = first_in_last_component(buf, n, i, 63, hits, backslashes, line_feeds, key, m);
        if (at != (size_t)-1) return at;
      }
    }
    busy = seen;
  }
  return last_component_sse2(buf, n, i, key, m, kp);
}

static std::atomic<int> g_width{FOLD_SEARCH_WIDEST};

size_t fold_search_last_component(const char* buf, size_t n, size_t from, const char* key,
                                  size_t m) {
  if (m == 0 || m > n || from > n - m) return n;
  KeyProbes kp = probes_for(key, m);
  // The C library has asked the processor already; asking it is a load,
  // with no guard when parts of an index are narrowed at once, and no
  // start-up of its own (cpuid is slow in a virtual machine).
  if (CPU_FEATURE_ACTIVE(AVX2) && g_width.load(std::memory_order_relaxed) == FOLD_SEARCH_WIDEST)
    return last_component_avx2(buf, n, from, key, m, kp);
  return last_component_sse2(buf, n, from, key, m, kp);
}

void fold_search_use(FoldSearchWidth width) { g_width.store(width, std::memory_order_relaxed); }
