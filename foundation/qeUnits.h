// Length unit codes and the factors that convert between them.
#pragma once

namespace qeLibrary {

enum qeUnit : int {
  QE_UNIT_MIL = 0,     // 1/1000 inch
  QE_UNIT_MM = 1,      // millimetre
  QE_UNIT_INCH = 2,
  QE_UNIT_CENTI = 3,   // centimetre
  QE_UNIT_TMIL = 4,    // 1/100 inch
  QE_UNIT_MICRON = 5,  // micrometre
  QE_UNIT_MIL10 = 6,   // 1/100 inch, same factors as TMIL
  QE_UNIT_TNANO = 7,   // 10 nanometres
  QE_UNIT_BASIC = 8,   // 1/38,100,000 inch
};

constexpr int QE_UNIT_COUNT = 9;

// f with length in `to` = length in `from` x f; 1 when the codes are equal,
// for TMIL against MIL10 and for any code outside 0..8.
double qeGetUnitFactor(int from, int to);
// The name the user interface shows for a unit ("MIL", "MM", ...); empty
// for a code outside 0..8.
const char* qeGetUnitName(int unit);

}  // namespace qeLibrary
