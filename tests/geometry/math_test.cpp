/*
 * Pins the numeric rules of the geometry helpers: comparison within a tolerance, rounding, decimal
 * counting, greatest common divisor and sine and cosine in degrees. The cases are independent and
 * share no state. EXPECT_EQ on doubles is deliberate where a result must be one particular value,
 * such as a six-decimal table entry, while EXPECT_NEAR marks computed results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "geometry/qeMath.h"

using namespace qeLibrary;

TEST(Tolerance, ComparisonsUseStrictFourMicronBand) {
  // 1.000004 - 1 is a hair below 4e-6 in binary: use values clear of the edge.
  EXPECT_TRUE(qeIsGreater(1.0000041, 1));
  EXPECT_FALSE(qeIsGreater(1.0000039, 1));
  EXPECT_TRUE(qeIsGreater(0.000004, 0));  // exactly the tolerance counts as apart
  EXPECT_TRUE(qeIsLess(1, 1.0000041));
  EXPECT_TRUE(qeIsGreaterOrEqual(1, 1.000003));
  EXPECT_TRUE(qeIsLessOrEqual(1.000003, 1));
  EXPECT_FALSE(qeIsLessOrEqual(1.00001, 1));
  // Within the tolerance the second argument wins.
  EXPECT_EQ(qeMax(1, 1.000001), 1.000001);
  EXPECT_EQ(qeMax(1.000001, 1), 1);
  EXPECT_EQ(qeMin(1, 1.000001), 1.000001);
  EXPECT_EQ(qeMin(2, 5), 2);
}

TEST(RoundValue, CodesOneToFive) {
  // Code n keeps n - 1 decimals: code 4 turns 1.2346 into 1.235, and code 1 rounds to whole
  // numbers.
  struct Case {
    int code;
    double in, out;
  } cases[] = {
      {1, -2.5, -3}, {1, 2.5, 3},     {1, -2.4, -2},     {1, 2.4, 2},
      {3, 1.234, 1.23}, {3, 1.236, 1.24}, {2, 1.23, 1.2}, {2, 1.26, 1.3},
      {4, 1.2346, 1.235}, {5, 1.00004, 1.0}, {5, 2.00006, 2.0001},
      // Negatives round like positives (half a unit away from zero).
      {2, -1.23, -1.2}, {2, -1.26, -1.3}, {3, -1.236, -1.24}, {3, -1.234, -1.23},
      // Values beyond 32 bits once scaled do not wrap.
      {5, 3.0e6, 3.0e6}, {2, -5.0e9, -5.0e9}, {1, 1.0e12 + 0.5, 1.0e12 + 1},
  };
  // For the largest inputs 1e-9 is finer than the spacing of doubles, so those rows demand an
  // exact result.
  for (const Case& c : cases)
    EXPECT_NEAR(qeRoundValue(c.code, c.in), c.out, 1e-9) << "code " << c.code << " v " << c.in;
}

TEST(DecimalCount, CountsSevenDecimalsAtMost) {
  EXPECT_EQ(qeGetDecimalCount(1.25), 2);
  EXPECT_EQ(qeGetDecimalCount(3.0), 0);
  EXPECT_EQ(qeGetDecimalCount(0.1234567), 7);
  EXPECT_EQ(qeGetDecimalCount(2), 0);
  EXPECT_EQ(qeGetDecimalCount(0.5), 1);
  // 1e-8 lies beyond the seventh decimal, so it counts as having none.
  EXPECT_EQ(qeGetDecimalCount(1e-8), 0);
  EXPECT_EQ(qeGetDecimalCount(-0.75), 2);
  EXPECT_EQ(qeGetDecimalCount(1e300), 0);
  EXPECT_EQ(qeGetDecimalCount(NAN), 0);
}

TEST(Gcd, EuclidWithZeroAndExtremes) {
  EXPECT_EQ(qeGcd(12, 18), 6);
  EXPECT_EQ(qeGcd(0, 7), 7);
  EXPECT_EQ(qeGcd(7, 0), 7);
  EXPECT_EQ(qeGcd(17, 5), 1);
  EXPECT_EQ(qeGcd(INT32_MIN, -1), -1);  // no trap on the one overflowing remainder
}

TEST(WholeDegrees, TableValuesAndFolding) {
  EXPECT_EQ(qeSinWholeDeg(1), 0.017452);
  EXPECT_EQ(qeSinWholeDeg(30), 0.5);
  EXPECT_EQ(qeSinWholeDeg(45), 0.707107);
  EXPECT_EQ(qeSinWholeDeg(60), 0.866025);
  EXPECT_EQ(qeCosWholeDeg(0), 1);
  EXPECT_EQ(qeCosWholeDeg(1), 0.999848);
  EXPECT_EQ(qeSinWholeDeg(390), 0.5);
  EXPECT_EQ(qeSinWholeDeg(-30), -0.5);
  EXPECT_EQ(qeCosWholeDeg(720), 1);
  EXPECT_EQ(qeSinWholeDeg(-1), qeSinWholeDeg(359));
  // 2147483648 % 360 is 128, so INT32_MIN folds to 232 degrees. The long long literal is needed
  // because 2147483648 does not fit a 32-bit int.
  EXPECT_EQ(qeSinWholeDeg(INT32_MIN), qeSinWholeDeg(360 - (int)(2147483648LL % 360)));
  EXPECT_EQ(qeCosWholeDeg(INT32_MAX), qeCosWholeDeg(INT32_MAX % 360));
  // Zeros carry the sign of the unrounded value.
  EXPECT_TRUE(std::signbit(qeSinWholeDeg(360)));
  // Negative zero compares equal to zero, so only signbit can tell them apart.
  EXPECT_TRUE(std::signbit(qeCosWholeDeg(270)));
  EXPECT_FALSE(std::signbit(qeSinWholeDeg(0)));
  EXPECT_FALSE(std::signbit(qeSinWholeDeg(180)));
  EXPECT_FALSE(std::signbit(qeCosWholeDeg(90)));
  EXPECT_EQ(qeSinWholeDeg(-360), 0.0);
  // -360 reads like 0 and gives a positive zero, unlike 360 above.
  EXPECT_FALSE(std::signbit(qeSinWholeDeg(-360)));
}

TEST(WholeDegrees, EveryEntryIsTheSixDecimalRounding) {
  for (int n = 0; n <= 360; ++n) {
    const long double rad = n * 3.14159265358979323846264338327950288L / 180;
    // Rounding to an integer before dividing by 1e6 gives the double nearest to the six-decimal
    // value, which allows an exact comparison.
    EXPECT_EQ(qeSinWholeDeg(n), static_cast<double>(std::round(std::sin(rad) * 1e6L)) / 1e6) << n;
    EXPECT_EQ(qeCosWholeDeg(n), static_cast<double>(std::round(std::cos(rad) * 1e6L)) / 1e6) << n;
  }
}

TEST(DegreeFunctions, WholeTestTruncatesTowardZero) {
  // Truncation gives 45 with 1e-7 left over, so the table value is returned. 44.9999999 truncates
  // to 44, leaves almost a full degree and is computed instead.
  EXPECT_EQ(qeSinDeg(45.0000001), 0.707107);
  EXPECT_NEAR(qeSinDeg(44.9999999), 0.70710678, 1e-8);
  EXPECT_NE(qeSinDeg(44.9999999), 0.707107);
  EXPECT_EQ(qeSinDeg(30.000003), 0.5);
  EXPECT_NE(qeSinDeg(29.999997), 0.5);
  EXPECT_EQ(qeCosDeg(90), 0.0);
  EXPECT_EQ(qeCosDeg(-90), 0.0);
  // The angle is far outside the int range; a margin of 0 requires exactly the directly computed
  // sine.
  EXPECT_NEAR(qeSinDeg(1e12 + 0.5), std::sin((1e12 + 0.5) * 0.017453292519943295), 0);
}
