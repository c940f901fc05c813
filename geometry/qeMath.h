// Tolerant comparisons of doubles, small numeric helpers and the sine and
// cosine of angles in degrees.
//
// Coordinates are compared with one absolute tolerance in every unit: two
// values are equal when they differ by less than QE_TOLERANCE.
#pragma once

#include <cmath>
#include <cstdint>

namespace qeLibrary {

constexpr double QE_TOLERANCE = 4e-6;

// |a - b| >= QE_TOLERANCE and a > b (a < b). Inline, as qeMax and qeMin
// below: every box mapped while drawing asks them four times a corner.
inline bool qeIsGreater(double a, double b) { return std::fabs(a - b) >= QE_TOLERANCE && a > b; }
inline bool qeIsLess(double a, double b) { return std::fabs(a - b) >= QE_TOLERANCE && a < b; }
// |a - b| < QE_TOLERANCE or a > b (a < b).
bool qeIsGreaterOrEqual(double a, double b);
bool qeIsLessOrEqual(double a, double b);
// The larger (smaller) value; within the tolerance the second argument wins.
inline double qeMax(double a, double b) { return qeIsGreater(a, b) ? a : b; }
inline double qeMin(double a, double b) { return qeIsLess(a, b) ? a : b; }

double qeSqrt(double a);
// Greatest common divisor by Euclid's remainder steps; gcd(0, b) = b.
int32_t qeGcd(int32_t a, int32_t b);

// Rounds v by a precision code: 1 to a whole number (halves away from zero),
// 2..5 to 1..4 decimals (half a unit added away from zero, then truncated).
// Other codes return v unchanged.
double qeRoundValue(int code, double v);
// Number of decimal places (0..7) needed to print v to seven decimals.
int qeGetDecimalCount(double v);

// Sine and cosine of a whole number of degrees from a table of values rounded
// to six decimals, so that quarter turns give exactly 0 and +-1.
double qeSinWholeDeg(int32_t n);
double qeCosWholeDeg(int32_t n);
// Sine and cosine of degrees: an angle within QE_TOLERANCE above a whole
// number (truncated toward zero) uses the table, any other the library.
double qeSinDeg(double angle);
double qeCosDeg(double angle);

// Drops the whole turns of a huge angle (beyond a million degrees), so that
// the turn-by-turn wrapping loops that follow stay short whatever a file
// holds. Smaller and non-finite angles come back unchanged.
double qeDropWholeTurns(double angle);

}  // namespace qeLibrary
