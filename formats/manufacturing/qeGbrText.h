// Locale-free number reading shared by the Gerber and Excellon readers and
// the aperture parser. Every reader here takes its number from the start of
// a text and ignores the rest, the way the file formats expect; none of
// them can overflow: values beyond the range of a double read as 0 with the
// `overflow` flag set, integers saturate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qeLibrary {

// The longest decimal number at the start of the text (leading blanks, an
// optional sign, digits with an optional point and fraction, an optional
// exponent); 0 when there is none.
double qeGbrLeadingReal(std::string_view text, bool* overflow = nullptr);
// Leading blanks, an optional sign and digits; 0 without digits. Saturates
// at the limits of int32_t.
int32_t qeGbrLeadingInt(std::string_view text);
// A signed run of digits read as a whole number in a double (coordinates
// may be written with more digits than an integer holds). A point and what
// follows it are not read. Sets `overflow` when the value is not finite.
double qeGbrLeadingWhole(std::string_view text, bool* overflow = nullptr);
// "%.6f" of the value, locale-free.
std::string qeGbrFormatFixed6(double value);
// Splits the text at the separator the way aperture definitions are split:
// an empty piece between two separators is kept, a trailing separator adds
// no empty piece, an empty text adds nothing. Pieces are appended.
template <class Out>
void qeGbrSplit(std::string_view text, char separator, Out& out) {
  std::string token;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == separator) {
      out.push_back(token);
      token.clear();
    } else {
      token.push_back(text[i]);
      if (i + 1 == text.size()) out.push_back(token);
    }
  }
}
void qeGbrUpper(std::string& text);

}  // namespace qeLibrary
