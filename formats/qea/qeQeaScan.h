// Byte scanning of the ".qea" reader: the line ends of the file and the
// field separators of a line, sixteen bytes at a time where the processor
// has SSE2. The file's lines average a few dozen bytes and hold a handful
// of fields: a library search per line end and per field spent more on
// the calls than on the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qeLibrary {

// Calls `at(i)` for each i in [0, size) whose byte is `a`, `b` or `c`, in
// order. Reads only inside [data, data + size); `at` may change the bytes
// it is called for.
template <class At>
void qeQeaScanBytes(const char* data, size_t size, char a, char b, char c, At&& at) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  const __m128i vc = _mm_set1_epi8(c);
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), _mm_cmpeq_epi8(v, vc));
    uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(hit));
    while (mask != 0) {
      at(i + static_cast<size_t>(__builtin_ctz(mask)));
      mask &= mask - 1;
    }
  }
#endif
  for (; i < size; ++i)
    if (data[i] == a || data[i] == b || data[i] == c) at(i);
}

// How many bytes of [data, data + size) are `a`.
inline size_t qeQeaCountByte(const char* data, size_t size, char a) {
  size_t count = 0;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a);
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    count += static_cast<size_t>(__builtin_popcount(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, va)))));
  }
#endif
  for (; i < size; ++i) count += data[i] == a ? 1 : 0;
  return count;
}

}  // namespace qeLibrary
