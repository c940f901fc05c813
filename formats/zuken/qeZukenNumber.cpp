/*
 * Converts keyword-file text to doubles, lengths and integers. SkipSign strips blanks and one sign
 * for both number parsers, which read the digits at the front and apply the sign last. Lengths go
 * a step further: qeZukenToLength passes the double through the reader that the innermost
 * qeZukenLengthScope has set for the current thread.
 */
#include "formats/zuken/qeZukenNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "formats/framework/qePcbParser.h"
#include "geometry/qeMath.h"
#include "geometry/qeUnits.h"
#include "model/qeLibBoard.h"

namespace qeLibrary {

namespace {

thread_local const qePcbParser* t_lengthReader = nullptr;

// std::from_chars accepts neither leading blanks nor a plus sign, so both are removed beforehand.
std::string_view SkipSign(std::string_view text, bool& negative) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                             text[i] == '\v' || text[i] == '\f'))
    ++i;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  return text.substr(i);
}

}  // namespace

double qeZukenToDouble(std::string_view text) {
  bool negative = false;
  const std::string_view v = SkipSign(text, negative);
  // A second sign ("--1") is no number for atof either.
  if (v.empty() || v.front() == '+' || v.front() == '-') return 0.0;
  double value = 0.0;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), value, std::chars_format::general);
  // An overflow such as 1e999 comes back as an error, while "inf" parses and is caught by the
  // finite test; both read 0.
  if (r.ec != std::errc() || !std::isfinite(value)) return 0.0;
  return negative ? -value : value;
}

double qeZukenToLength(std::string_view text) {
  const double value = qeZukenToDouble(text);
  const qePcbParser* reader = t_lengthReader;
  if (reader == nullptr) return value;
  const qeLibBoard* board = reader->GetBoard();
  return reader->PhysicalLength(value, board != nullptr ? board->GetUnit() : QE_UNIT_MM);
}

// Saving the former reader lets scopes nest. They must end in reverse order on the thread that
// created them, and the reader must outlive its scope.
qeZukenLengthScope::qeZukenLengthScope(const qePcbParser& reader) : m_previous(t_lengthReader) {
  t_lengthReader = &reader;
}

qeZukenLengthScope::~qeZukenLengthScope() { t_lengthReader = m_previous; }

int32_t qeZukenToInt(std::string_view text) {
  bool negative = false;
  const std::string_view v = SkipSign(text, negative);
  int64_t value = 0;
  for (char c : v) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Clamping at each digit keeps value * 10 within 64 bits however long the text is. 5000000000
    // becomes 4294967296 here and 2147483647 at the end.
    if (value > int64_t{1} << 32) value = int64_t{1} << 32;  // saturated below
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t qeZukenAngleToInt(double angle) {
  if (!std::isfinite(angle)) return 0;
  const double a = std::trunc(qeDropWholeTurns(angle));
  // The limits are tested before the cast because casting a double outside the int32_t range is
  // undefined.
  if (a >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (a <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(a);
}

}  // namespace qeLibrary
