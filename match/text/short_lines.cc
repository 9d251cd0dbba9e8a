#include "match/text/short_lines.h"

#include <emmintrin.h>
#include <string.h>

// Line feeds are counted a window at a time, sixteen bytes a step, with no
// branch on what the bytes hold: a line one window can hold whole is short,
// so only a window without any line feed asks for a closer look. By hand
// because a loop over the bytes costs the engine a tenth of cat's time.
enum { WINDOW = 512 };

static size_t line_feeds_in_window(const char* p) {
  const __m128i lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
  __m128i counts = zero;  // per byte lane, at most WINDOW / 16
  for (int k = 0; k < WINDOW; k += 16)
    counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i*)(p + k)), lf));
  __m128i sums = _mm_sad_epu8(counts, zero);
  return (size_t)_mm_cvtsi128_si32(sums) + (size_t)_mm_extract_epi16(sums, 4);
}

// One past the last line feed before `at`, or 0.
static size_t line_start(const char* buf, size_t at) {
  const char* lf = at ? (const char*)memrchr(buf, '\n', at) : NULL;
  return lf ? (size_t)(lf - buf) + 1 : 0;
}

LineRun short_lines(const char* buf, size_t n, size_t longest) {
  size_t lines = 0, i = 0;
  for (; i + WINDOW <= n; i += WINDOW) {
    size_t found = line_feeds_in_window(buf + i);
    if (found) {
      lines += found;
      continue;
    }
    // Any line longer than `longest` covers a window whole; this one may.
    size_t start = line_start(buf, i);
    const char* lf = (const char*)memchr(buf + i + WINDOW, '\n', n - i - WINDOW);
    if (!lf || (size_t)(lf - buf) - start > longest) return LineRun{lines, start};
  }
  size_t start = line_start(buf, i);
  for (; i < n; i++) {
    if (buf[i] != '\n') continue;
    if (i - start > longest) break;
    lines++;
    start = i + 1;
  }
  return LineRun{lines, start};
}
