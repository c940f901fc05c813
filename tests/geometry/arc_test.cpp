#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "geometry/qePoint.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// Angles in degrees (0..360) of the first k points about the centre.
std::vector<int> Angles(const qeContainerVector<qePoint>& points, int k, const qePoint& c) {
  std::vector<int> out;
  for (int i = 0; i < k; ++i) {
    const qePoint& p = points.GetAt(i);
    double a = std::atan2(p.y - c.y, p.x - c.x) * 180 / M_PI;
    if (a < 0) a += 360;
    out.push_back(static_cast<int>(std::lround(a)) % 360);
  }
  return out;
}

std::vector<int> Range(int from, int to, int step) {
  std::vector<int> out;
  for (int a = from; step > 0 ? a <= to : a >= to; a += step) out.push_back(a);
  return out;
}

}  // namespace

TEST(ArcPoints, QuarterArcsFromTheGridBothWays) {
  const qePoint ccw(0, 0, 0, 10), cw(0, 0, 0, -10);
  const qePoint east(10, 0), north(0, 10);
  struct Case {
    const char* name;
    bool exact;
    const qePoint& centre;
    const qePoint& from;
    const qePoint& to;
    std::vector<int> angles;
  } cases[] = {
      {"ccw float", false, ccw, east, north, Range(5, 65, 10)},
      {"ccw exact", true, ccw, east, north, Range(5, 65, 10)},
      {"cw float", false, cw, north, east, Range(85, 15, -10)},
      {"cw exact", true, cw, north, east, Range(85, 25, -10)},
  };
  for (const Case& c : cases) {
    qeContainerVector<qePoint> points;
    int k = 0;
    const bool ok = c.exact ? c.centre.GetArcPointsExact(c.from, c.to, 36, points, k)
                            : c.centre.GetArcPoints(c.from, c.to, 36, points, k);
    ASSERT_TRUE(ok) << c.name;
    EXPECT_EQ(k, static_cast<int>(c.angles.size())) << c.name;
    EXPECT_EQ(Angles(points, k, c.centre), c.angles) << c.name;
    for (int i = 0; i < k; ++i)
      EXPECT_NEAR(points.GetAt(i).GetDistance(c.centre), 10, 1e-4) << c.name;
  }
}

TEST(ArcPoints, ExactVariantUsesTableValues) {
  const qePoint centre(0, 0, 0, 2);
  qeContainerVector<qePoint> points;
  int k = 0;
  ASSERT_TRUE(centre.GetArcPointsExact(qePoint(2, 0), qePoint(-2, 0), 4, points, k));
  ASSERT_EQ(k, 0);  // grid 45, 135: the last grid angle before the end is dropped
  ASSERT_TRUE(centre.GetArcPointsExact(qePoint(0, -2), qePoint(0, -2), 4, points, k));
  ASSERT_EQ(k, 4);
  // From 270 degrees the first grid angle is 315, then 45, 135, 225.
  EXPECT_EQ(points.GetAt(0).x, 2 * 0.707107);
  EXPECT_EQ(points.GetAt(0).y, 2 * -0.707107);
  EXPECT_EQ(points.GetAt(1).x, 2 * 0.707107);
  EXPECT_EQ(points.GetAt(1).y, 2 * 0.707107);
}

TEST(ArcPoints, FullCircleStartsOnTheGridAfterTheStart) {
  const qePoint centre(0, 0, 0, 5);
  const double a = -97 * M_PI / 180;
  const qePoint start(5 * std::cos(a), 5 * std::sin(a));
  for (bool exact : {false, true}) {
    qeContainerVector<qePoint> points;
    int k = 0;
    ASSERT_TRUE(exact ? centre.GetArcPointsExact(start, start, 36, points, k)
                      : centre.GetArcPoints(start, start, 36, points, k));
    ASSERT_EQ(k, 36);
    const std::vector<int> angles = Angles(points, k, centre);
    EXPECT_EQ(angles.front(), 265) << exact;
    EXPECT_EQ(angles[1], 275) << exact;
    EXPECT_EQ(angles.back(), 255) << exact;
  }
}

TEST(ArcPoints, FillIndexOverwritesThenAppends) {
  qeContainerVector<qePoint> points;
  for (int i = 0; i < 10; ++i) points.Add(qePoint(-1, -1, 100 + i, 7));
  int k = 3;
  const qePoint centre(0, 0, 0, 10);
  // 5..35 below the end at 55: 4 points.
  ASSERT_TRUE(centre.GetArcPoints(qePoint(10, 0), qePoint(10 * std::cos(55 * M_PI / 180),
                                                           10 * std::sin(55 * M_PI / 180)),
                                  36, points, k));
  EXPECT_EQ(k, 7);
  EXPECT_EQ(points.GetCount(), 10);
  EXPECT_EQ(points.GetAt(2).x, -1);
  EXPECT_NE(points.GetAt(3).x, -1);
  EXPECT_EQ(points.GetAt(3).z, 103);  // z and r of reused items stay
  EXPECT_EQ(points.GetAt(3).r, 7);
  EXPECT_EQ(points.GetAt(7).x, -1);

  k = 9;
  ASSERT_TRUE(centre.GetArcPoints(qePoint(10, 0), qePoint(0, 10), 36, points, k));
  EXPECT_EQ(k, 16);
  EXPECT_EQ(points.GetCount(), 16);
  EXPECT_EQ(points.GetAt(15).z, 0);
  EXPECT_EQ(points.GetAt(15).r, 0);
}

TEST(ArcPoints, CountSelectionAndRange) {
  const qePoint centre(0, 0, 0, 1);
  qeContainerVector<qePoint> points;
  int k = 0;
  // 45 is not on the exact list: the float grid of 8 degrees is used.
  ASSERT_TRUE(centre.GetArcPointsExact(qePoint(1, 0), qePoint(1, 0), 45, points, k));
  EXPECT_EQ(k, 45);
  const std::vector<int> a = Angles(points, 2, centre);
  EXPECT_EQ(a[0], 4);
  EXPECT_EQ(a[1], 12);

  struct Density {
    double density;
    int n;
  } densities[] = {{4.9, 12}, {5, 20}, {9.99, 20}, {10, 60}, {19.9, 60}, {20, 180}};
  for (const Density& d : densities) {
    k = 0;
    ASSERT_TRUE(centre.GetArcPointsByRadius(qePoint(1, 0), qePoint(1, 0), d.density, points, k));
    EXPECT_EQ(k, d.n) << d.density;
  }
}

// A centre, end or radius at infinity or NaN (a damaged file's numbers)
// gives no angle to walk: nothing is drawn, the points already there stay,
// and the warning is given once, not on every paint.
TEST(ArcPoints, NonFiniteArcsDrawNothing) {
  qeTest::MsgCapture msgs;
  const double inf = HUGE_VAL, nan = std::nan("");
  const struct {
    const char* name;
    qePoint centre, start, end;
  } cases[] = {
      {"centre at infinity", qePoint(inf, 0, 0, 5), qePoint(inf, 0), qePoint(1, 0)},
      {"NaN start", qePoint(0, 0, 0, 5), qePoint(nan, 0), qePoint(5, 0)},
      {"NaN end, full circle", qePoint(0, 0, 0, 5), qePoint(0, nan), qePoint(0, nan)},
      {"NaN radius", qePoint(0, 0, 0, nan), qePoint(5, 0), qePoint(0, 5)},
      {"infinite radius", qePoint(0, 0, 0, -inf), qePoint(5, 0), qePoint(0, 5)},
  };
  for (const auto& c : cases) {
    for (int n : {36, 7}) {
      SCOPED_TRACE(std::string(c.name) + " n=" + std::to_string(n));
      qeContainerVector<qePoint> points;
      points.Add(qePoint(1, 2));
      int k = 0;
      EXPECT_FALSE(c.centre.GetArcPointsExact(c.start, c.end, n, points, k));
      EXPECT_FALSE(c.centre.GetArcPoints(c.start, c.end, n, points, k));
      EXPECT_FALSE(c.centre.GetArcPointsByRadius(c.start, c.end, 0.5, points, k));
      EXPECT_EQ(k, 0);
      ASSERT_EQ(points.GetCount(), 1);
      EXPECT_EQ(points.GetAt(0).x, 1);
    }
  }
  EXPECT_LE(msgs.Count("not a finite number is not drawn"), 1);
}
