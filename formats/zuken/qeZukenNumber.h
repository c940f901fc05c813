// Number conversion of keyword-file values, independent of the locale.
//
// A value converts as the C library's atof or atoi would read it (leading
// blanks, a sign, the longest number at the front; a text that is no number
// reads 0), with two differences that keep hostile files harmless: a value
// that is not finite reads 0, and integers saturate at the 32-bit limits.
#pragma once

#include <cstdint>
#include <string_view>

namespace qeLibrary {

double qeZukenToDouble(std::string_view text);
int32_t qeZukenToInt(std::string_view text);
// An angle in degrees cut to an integer: whole turns of a huge angle are
// dropped first, and the result saturates.
int32_t qeZukenAngleToInt(double angle);

}  // namespace qeLibrary
