/*
 * Formats a double into a stack buffer with std::to_chars, then trims the copied text; the
 * qeString overload converts the std::string result.
 */
#include "foundation/qeFormatNumber.h"

#include <charconv>
#include <cmath>

namespace qeLibrary {

std::string qeFormatNumber(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  // The longest finite double needs 317 characters: a sign, 309 digits, the point and six
  // decimals.
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (ec != std::errc()) return "0";
  std::string text(buffer, end);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

void qeFormatNumber(double value, qeString& text) { text = qeString(qeFormatNumber(value).c_str()); }

}  // namespace qeLibrary
