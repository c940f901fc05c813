// Locale-free printing for the BoardStation writer: fixed-point numbers as
// C's "%.Nf" prints them under the "C" locale, integers, and CR LF line ends.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qeLibrary::mbsout {

// `value` with `decimals` digits after the point ("%.0f", "%.5f", "%f"); a
// value that rounds to zero prints without a sign.
inline void Fixed(std::string& out, double value, int decimals) {
  if (!std::isfinite(value) || std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;
  char text[400];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  if (r.ec == std::errc())
    out.append(text, r.ptr);
  else
    out += '0';
}

inline std::string Fixed(double value, int decimals) {
  std::string s;
  Fixed(s, value, decimals);
  return s;
}

inline void Int(std::string& out, int64_t value) {
  char text[24];
  const auto r = std::to_chars(text, text + sizeof text, value);
  out.append(text, r.ptr);
}

// An integer right-aligned in `width` columns ("%4d", "%5d").
inline void IntWidth(std::string& out, int64_t value, int width) {
  char text[24];
  const auto r = std::to_chars(text, text + sizeof text, value);
  const int n = static_cast<int>(r.ptr - text);
  if (n < width) out.append(static_cast<size_t>(width - n), ' ');
  out.append(text, r.ptr);
}

inline void EndLine(std::string& out) { out += "\r\n"; }

}  // namespace qeLibrary::mbsout
