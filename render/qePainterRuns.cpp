// The word kernels of the rasteriser's blended runs. The build targets
// plain x86-64, so the AVX2 form is compiled for that instruction set alone
// and only called once the processor has said it runs it.
#include "render/qePainterRuns.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define QE_PAINTER_WIDE 1
#endif

namespace qeLibrary::qePainterRuns {

int32_t RepeatRunNarrow(uint8_t* p, int32_t n, uint32_t last, uint32_t result) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i lasts = _mm_set1_epi32(static_cast<int32_t>(last));
  const __m128i results = _mm_set1_epi32(static_cast<int32_t>(result));
  for (; i + 8 <= n; i += 8) {
    auto* q = reinterpret_cast<__m128i*>(p + static_cast<size_t>(i) * 4);
    const __m128i a = _mm_loadu_si128(q), b = _mm_loadu_si128(q + 1);
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(a, lasts), _mm_cmpeq_epi32(b, lasts));
    if (_mm_movemask_epi8(same) != 0xFFFF) break;
    _mm_storeu_si128(q, results);
    _mm_storeu_si128(q + 1, results);
  }
  // A run that ends part way into the next eight may still fill four.
  if (i + 4 <= n) {
    auto* q = reinterpret_cast<__m128i*>(p + static_cast<size_t>(i) * 4);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(q), lasts)) == 0xFFFF) {
      _mm_storeu_si128(q, results);
      i += 4;
    }
  }
#else
  const uint64_t lasts = (static_cast<uint64_t>(last) << 32) | last;
  const uint64_t results = (static_cast<uint64_t>(result) << 32) | result;
  for (; i + 4 <= n; i += 4) {
    uint64_t block[2];
    std::memcpy(block, p + static_cast<size_t>(i) * 4, sizeof block);
    if (((block[0] ^ lasts) | (block[1] ^ lasts)) != 0) break;
    const uint64_t out[2] = {results, results};
    std::memcpy(p + static_cast<size_t>(i) * 4, out, sizeof out);
  }
#endif
  return i;
}

#if defined(QE_PAINTER_WIDE)

// Sixteen words a step, then eight and four: the same words written as the
// narrow form writes them. A plane's run over one background spends its
// time here, and the half-width steps left the loads waiting on each other.
__attribute__((target("avx2"))) int32_t RepeatRunWide(uint8_t* p, int32_t n, uint32_t last, uint32_t result) {
  int32_t i = 0;
  const __m256i lasts = _mm256_set1_epi32(static_cast<int32_t>(last));
  const __m256i results = _mm256_set1_epi32(static_cast<int32_t>(result));
  for (; i + 16 <= n; i += 16) {
    auto* q = reinterpret_cast<__m256i*>(p + static_cast<size_t>(i) * 4);
    const __m256i a = _mm256_loadu_si256(q), b = _mm256_loadu_si256(q + 1);
    const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi32(a, lasts), _mm256_cmpeq_epi32(b, lasts));
    if (_mm256_movemask_epi8(same) != -1) break;
    _mm256_storeu_si256(q, results);
    _mm256_storeu_si256(q + 1, results);
  }
  if (i + 8 <= n) {
    auto* q = reinterpret_cast<__m256i*>(p + static_cast<size_t>(i) * 4);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_loadu_si256(q), lasts)) == -1) {
      _mm256_storeu_si256(q, results);
      i += 8;
    }
  }
  if (i + 4 <= n) {
    auto* q = reinterpret_cast<__m128i*>(p + static_cast<size_t>(i) * 4);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(q), _mm256_castsi256_si128(lasts))) == 0xFFFF) {
      _mm_storeu_si128(q, _mm256_castsi256_si128(results));
      i += 4;
    }
  }
  return i;
}

bool HasWideVectors() {
  // Asked while static objects are made, before the library's own start-up
  // has looked at the processor.
  static const bool wide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return wide;
}

#else

int32_t RepeatRunWide(uint8_t* p, int32_t n, uint32_t last, uint32_t result) {
  return RepeatRunNarrow(p, n, last, result);
}

bool HasWideVectors() { return false; }

#endif

RepeatRun ChosenRepeatRun() { return HasWideVectors() ? RepeatRunWide : RepeatRunNarrow; }

}  // namespace qeLibrary::qePainterRuns
