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

class qePcbParser;

double qeZukenToDouble(std::string_view text);
// A coordinate or size: as qeZukenToDouble, and while a qeZukenLengthScope
// lives on this thread, kept within the physical range of a design in the
// board's unit and counted by the scope's reader (outside one, unchanged).
double qeZukenToLength(std::string_view text);
int32_t qeZukenToInt(std::string_view text);
// An angle in degrees cut to an integer: whole turns of a huge angle are
// dropped first, and the result saturates.
int32_t qeZukenAngleToInt(double angle);

// The reader whose board the lengths read on this thread belong to, for as
// long as it lives: the keyword files' numbers are read by many helpers
// that know only the nodes they are given.
class qeZukenLengthScope {
 public:
  explicit qeZukenLengthScope(const qePcbParser& reader);
  ~qeZukenLengthScope();
  qeZukenLengthScope(const qeZukenLengthScope&) = delete;
  qeZukenLengthScope& operator=(const qeZukenLengthScope&) = delete;

 private:
  const qePcbParser* m_previous;
};

}  // namespace qeLibrary
