/*
 * Turns the leading characters of a text into numbers, and numbers back into text, without
 * depending on the locale. The three readers share one pattern: skip blanks, consume one sign,
 * walk an index over the digits, then convert just that span and apply the sign last. They keep no
 * state between calls. The overflow flag is only ever raised, never cleared, so a caller has to
 * set it to false before the call.
 */
#include "formats/manufacturing/qeGbrText.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>
#include <system_error>

namespace qeLibrary {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipBlanks(std::string_view text, size_t i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i;
}

}  // namespace

double qeGbrLeadingReal(std::string_view text, bool* overflow) {
  size_t i = SkipBlanks(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t start = i;
  // Digits on both sides of the point are counted together, so ".5" and "5." are numbers while a
  // lone "." or "-" gives 0.
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  // An exponent counts only when digits follow it.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // A second index looks ahead, so i stays before the "e" unless digits follow: "2e+" reads as
    // 2, "2e+3" as 2000.
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  double value = 0;
  // The span starts after the sign because std::from_chars skips no blanks and rejects a leading
  // "+".
  const char* first = text.data() + start;
  const auto result = std::from_chars(first, text.data() + i, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too small underflows harmlessly to 0; too large is refused.
    bool tiny = false;
    // Both directions report the same error code, so the exponent's sign tells them apart:
    // "1e-400" gives 0 without the flag, "1e400" gives 0 and raises it.
    for (size_t k = start; k < i; ++k) {
      if (text[k] == 'e' || text[k] == 'E') {
        tiny = k + 1 < i && text[k + 1] == '-';
        break;
      }
    }
    if (!tiny && overflow != nullptr) *overflow = true;
    return 0;
  }
  if (result.ec != std::errc() || !std::isfinite(value)) {
    if (overflow != nullptr) *overflow = true;
    return 0;
  }
  return negative ? -value : value;
}

int32_t qeGbrLeadingInt(std::string_view text) {
  size_t i = SkipBlanks(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  // One above the int32_t maximum, 2147483648, so that its negation is exactly the minimum; a
  // positive result is lowered by one at the end.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  while (i < text.size() && IsDigit(text[i])) {
    value = value * 10 + (text[i++] - '0');
    // Clamping after each digit keeps the next multiplication by ten far inside int64_t, however
    // long the run is.
    if (value > kLimit) value = kLimit;
  }
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(value >= kLimit ? kLimit - 1 : value);
}

namespace {
// Leading zeros count towards this length, so a padded short number may take the general parse and
// still gives the same value.
constexpr size_t kExactDigits = 15;
}  // namespace

double qeGbrLeadingWhole(std::string_view text, bool* overflow) {
  size_t i = SkipBlanks(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i == start) return 0;
  double value = 0;
  if (i - start <= kExactDigits) {
    // Up to 15 digits the number is below 2^53 and so exactly a double:
    // summed as an integer it is the value from_chars would give, without
    // its general parse (coordinates are nearly every number of a file).
    uint64_t whole = 0;
    for (size_t k = start; k < i; ++k) whole = whole * 10 + static_cast<uint64_t>(text[k] - '0');
    value = static_cast<double>(whole);
    return negative ? -value : value;
  }
  const auto result = std::from_chars(text.data() + start, text.data() + i, value);
  if (result.ec != std::errc() || !std::isfinite(value)) {
    if (overflow != nullptr) *overflow = true;
    return 0;
  }
  return negative ? -value : value;
}

std::string qeGbrFormatFixed6(double value) {
  if (!std::isfinite(value)) value = 0;
  // 310 integer digits at most, the point, six decimals and a sign.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return "0.000000";
  // std::to_chars writes no terminating zero, so the end pointer sets the length.
  return std::string(buffer, result.ptr);
}

// Changes ASCII letters in place; other bytes stay as they are.
void qeGbrUpper(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

}  // namespace qeLibrary
