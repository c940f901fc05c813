// Byte scanning of the ".qea" reader: the line ends of the file and the
// field separators of a line, sixteen bytes at a time where the processor
// has SSE2. The file's lines average a few dozen bytes and hold a handful
// of fields: a library search per line end and per field spent more on
// the calls than on the bytes. The lines are handed on as they are found,
// without a table of them.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>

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

// Calls `line(text)` for each line of [data, data + size), in order. Runs
// of CR and LF end lines and empty lines are passed over; a NUL byte ends
// the text of its line (what follows it up to the line end is not part of
// it, and a line that begins with one is passed as empty).
template <class Line>
void qeQeaForEachLine(const char* data, size_t size, Line&& line) {
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t start = 0;
  size_t cut = kNone;  // the first NUL of the line, if any
  qeQeaScanBytes(data, size, '\r', '\n', '\0', [&](size_t at) {
    if (data[at] == '\0') {
      if (cut == kNone) cut = at;
      return;
    }
    if (at > start) line(std::string_view(data + start, (cut != kNone ? cut : at) - start));
    start = at + 1;
    cut = kNone;
  });
  if (start < size) line(std::string_view(data + start, (cut != kNone ? cut : size) - start));
}

// Reads a number as std::from_chars does (the longest valid prefix, no
// leading blank or plus; false when none), to the same double. The file's
// coordinates are plain decimals of a few digits ("-1250.000000"): those
// take the integer of their digits divided by a power of ten, exact for up
// to 2^53 and 10^22, so the one rounding of the division gives the nearest
// double, which is the library's answer too; the library call spent more
// time than the rest of a point's record. Exponents, more digits, "inf"
// and "nan" go to the library.
inline bool qeQeaReadReal(std::string_view text, double& value) {
  static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  int count = 0;     // digits read
  int fraction = 0;  // of them after the point
  for (; p != end && *p >= '0' && *p <= '9' && count < 19; ++p, ++count)
    digits = digits * 10 + static_cast<uint64_t>(*p - '0');
  if (p != end && *p == '.') {
    ++p;
    for (; p != end && *p >= '0' && *p <= '9' && count < 19; ++p, ++count, ++fraction)
      digits = digits * 10 + static_cast<uint64_t>(*p - '0');
  }
  const bool more = p != end && ((*p >= '0' && *p <= '9') || *p == 'e' || *p == 'E');
  if (count > 0 && !more && digits <= (uint64_t{1} << 53) && fraction <= 22) {
    const double magnitude = static_cast<double>(digits) / kTens[fraction];
    value = negative ? -magnitude : magnitude;
    return true;
  }
  return std::from_chars(text.data(), end, value).ec == std::errc();
}

}  // namespace qeLibrary
