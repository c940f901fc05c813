#include "geometry/qeMath.h"

#include <cmath>
#include <cstdlib>

namespace qeLibrary {

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// sin and cos of 0..360 whole degrees rounded to six decimals. A zero entry
// keeps the sign of the unrounded value (sin 360 and cos 270 are -0).
struct WholeDegreeTable {
  double sine[361];
  double cosine[361];
  WholeDegreeTable() {
    for (int n = 0; n <= 360; ++n) {
      sine[n] = Rounded(std::sin(n * kDegToRad));
      cosine[n] = Rounded(std::cos(n * kDegToRad));
    }
  }
  static double Rounded(double v) {
    // k / 1e6 with both operands exact is the double nearest to k x 10^-6.
    return std::copysign(std::round(v * 1e6) / 1e6, v);
  }
};

const WholeDegreeTable& Table() {
  static const WholeDegreeTable table;
  return table;
}

int FoldDegrees(int32_t n) {
  if (n > 360) return (n - 361) % 360 + 1;
  if (n < 0) return 359 - (-(n + 1)) % 360;
  return n;
}

// The whole degree an angle stands for, when it is one.
bool WholeDegree(double angle, int32_t* n) {
  if (!(std::fabs(angle) < 2147483647.0)) return false;
  const int32_t t = static_cast<int32_t>(angle);
  if (std::fabs(angle - t) >= QE_TOLERANCE) return false;
  *n = t;
  return true;
}

}  // namespace

bool qeIsGreaterOrEqual(double a, double b) { return std::fabs(a - b) < QE_TOLERANCE || a > b; }
bool qeIsLessOrEqual(double a, double b) { return std::fabs(a - b) < QE_TOLERANCE || a < b; }

double qeSqrt(double a) { return std::sqrt(a); }

int32_t qeGcd(int32_t a, int32_t b) {
  // Work in 64 bits: INT32_MIN % -1 is undefined in 32.
  int64_t x = a, y = b;
  while (y != 0) {
    const int64_t r = x % y;
    x = y;
    y = r;
  }
  return static_cast<int32_t>(x);
}

double qeRoundValue(int code, double v) {
  if (code == 1) {
    const double t = std::trunc(v);
    const double f = v - t;
    if (v < 0) return f <= -0.5 ? t - 1 : t;
    return f >= 0.5 ? t + 1 : t;
  }
  if (code < 2 || code > 5) return v;
  static const double kScale[] = {10, 100, 1000, 10000};
  static const double kHalf[] = {0.05, 0.005, 0.0005, 0.00005};
  const double s = kScale[code - 2];
  const double h = kHalf[code - 2];
  // Half a unit away from zero so that negatives round like positives; the
  // truncation stays in double so that large values do not overflow.
  return std::trunc((v < 0 ? v - h : v + h) * s) / s;
}

int qeGetDecimalCount(double v) {
  const double scaled = std::round(v * 10000000.0);
  // Beyond 2^53 every double is a whole number; also keeps llround defined.
  if (!(std::fabs(scaled) < 9.0e15)) return 0;
  const int64_t n = static_cast<int64_t>(scaled);
  int answer = 7;
  int64_t divisor = 10;
  while (answer > 0 && n % divisor == 0) {
    --answer;
    divisor *= 10;
  }
  return answer;
}

double qeSinWholeDeg(int32_t n) { return Table().sine[FoldDegrees(n)]; }
double qeCosWholeDeg(int32_t n) { return Table().cosine[FoldDegrees(n)]; }

double qeSinDeg(double angle) {
  int32_t n;
  if (WholeDegree(angle, &n)) return qeSinWholeDeg(n);
  return std::sin(angle * kDegToRad);
}

double qeCosDeg(double angle) {
  int32_t n;
  if (WholeDegree(angle, &n)) return qeCosWholeDeg(n);
  return std::cos(angle * kDegToRad);
}

double qeDropWholeTurns(double angle) {
  return std::fabs(angle) > 1e6 ? std::fmod(angle, 360.0) : angle;
}

}  // namespace qeLibrary
