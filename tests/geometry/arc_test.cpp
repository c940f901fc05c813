#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "geometry/qeArcChords.h"
#include "geometry/qePoint.h"
#include "geometry/qePolygon.h"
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
      // Every grid angle between the ends, the last ones before the end
      // included: a chord never spans more than one step.
      {"ccw float", false, ccw, east, north, Range(5, 85, 10)},
      {"ccw exact", true, ccw, east, north, Range(5, 85, 10)},
      {"cw float", false, cw, north, east, Range(85, 5, -10)},
      {"cw exact", true, cw, north, east, Range(85, 5, -10)},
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
  ASSERT_EQ(k, 2);  // grid 45 and 135
  EXPECT_EQ(points.GetAt(1).x, 2 * -0.707107);
  EXPECT_EQ(points.GetAt(1).y, 2 * 0.707107);
  k = 0;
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
  // 5..45 below the end at 55: 5 points.
  ASSERT_TRUE(centre.GetArcPoints(qePoint(10, 0), qePoint(10 * std::cos(55 * M_PI / 180),
                                                           10 * std::sin(55 * M_PI / 180)),
                                  36, points, k));
  EXPECT_EQ(k, 8);
  EXPECT_EQ(points.GetCount(), 10);
  EXPECT_EQ(points.GetAt(2).x, -1);
  EXPECT_NE(points.GetAt(3).x, -1);
  EXPECT_EQ(points.GetAt(3).z, 103);  // z and r of reused items stay
  EXPECT_EQ(points.GetAt(3).r, 7);
  EXPECT_EQ(points.GetAt(8).x, -1);

  k = 9;
  ASSERT_TRUE(centre.GetArcPoints(qePoint(10, 0), qePoint(0, 10), 36, points, k));
  EXPECT_EQ(k, 18);
  EXPECT_EQ(points.GetCount(), 18);
  EXPECT_EQ(points.GetAt(17).z, 0);
  EXPECT_EQ(points.GetAt(17).r, 0);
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

namespace {

// The chain start, chord points, end of one arc.
std::vector<qePoint> Chain(const qePoint& start, const qeContainerVector<qePoint>& points, int k,
                           const qePoint& end) {
  std::vector<qePoint> out{start};
  for (int i = 0; i < k; ++i) out.push_back(points.GetAt(i));
  out.push_back(end);
  return out;
}

qePoint OnCircle(const qePoint& c, double radius, double degrees) {
  const double a = degrees * M_PI / 180;
  return qePoint(c.x + radius * std::cos(a), c.y + radius * std::sin(a));
}

// How far the chain strays from the circle: the worst of each point's
// distance off it and each chord's sag (its middle's distance inside).
double WorstOffArc(const std::vector<qePoint>& chain, const qePoint& c, double radius) {
  double worst = 0;
  for (size_t i = 0; i < chain.size(); ++i) {
    worst = std::max(worst, std::fabs(chain[i].GetDistance(c) - radius));
    if (i + 1 < chain.size()) {
      const qePoint mid((chain[i].x + chain[i + 1].x) / 2, (chain[i].y + chain[i + 1].y) / 2);
      worst = std::max(worst, radius - mid.GetDistance(c));
    }
  }
  return worst;
}

}  // namespace

// Whatever the ends, every step of the walk from the start to the end turns
// the same way by no more than one grid step: the chords next to the end
// are as short as the others.
TEST(ArcPoints, NoChordSpansMoreThanOneGridStep) {
  const qePoint c(3, -2);
  const struct {
    double from, sweep;  // degrees; a negative sweep turns clockwise
  } arcs[] = {{0, 90},   {-97, 271}, {44.9, 10},  {170, 1}, {12.3, -123.4},
              {90, -90}, {5, 350},   {-0.5, -2.5}, {181, 179.5}};
  const struct {
    int n;
    bool exact;
  } grids[] = {{36, false}, {36, true}, {45, true}, {180, true}, {12, true}, {400, false}};
  for (const auto& a : arcs) {
    for (const auto& g : grids) {
      SCOPED_TRACE("from " + std::to_string(a.from) + " sweep " + std::to_string(a.sweep) +
                   " n=" + std::to_string(g.n) + (g.exact ? " exact" : " float"));
      const qePoint centre(c.x, c.y, 0, a.sweep > 0 ? 7 : -7);
      const qePoint start = OnCircle(c, 7, a.from), end = OnCircle(c, 7, a.from + a.sweep);
      qeContainerVector<qePoint> points;
      int k = 0;
      ASSERT_TRUE(g.exact ? centre.GetArcPointsExact(start, end, g.n, points, k)
                          : centre.GetArcPoints(start, end, g.n, points, k));
      const std::vector<qePoint> chain = Chain(start, points, k, end);
      const double step = 360.0 / g.n;
      double turned = 0;
      for (size_t i = 0; i + 1 < chain.size(); ++i) {
        double t = (std::atan2(chain[i + 1].y - c.y, chain[i + 1].x - c.x) -
                    std::atan2(chain[i].y - c.y, chain[i].x - c.x)) * 180 / M_PI;
        if (a.sweep > 0) {
          while (t < 0) t += 360;
        } else {
          while (t > 0) t -= 360;
        }
        EXPECT_GT(std::fabs(t), 1e-6) << "point " << i;
        EXPECT_LE(std::fabs(t), step + 1e-4) << "point " << i;
        turned += t;
      }
      EXPECT_NEAR(turned, a.sweep, 1e-4);
    }
  }
}

// The segment count a chord tolerance asks for, and the tolerance kept:
// a tenth of a mil on 500-mil arcs and a 5-mil corner (writers), half a
// pixel on a radius of many thousand pixels (drawing at deep zoom).
TEST(ArcPoints, ChordsSagNoMoreThanTheTolerance) {
  const struct {
    double radius, error;
    int32_t n;
  } counts[] = {
      {250, 0.1, 180},  // 112 needed: the next whole-degree grid
      {500, 0.1, 180},  // 158 needed
      {5, 0.1, 18},     // 16 needed
      {5000, 0.1, 497},
      {2, 0.1, 12},  // few segments: never below 12
      {1, 5, 12},    // a tolerance beyond the radius
      {1e12, 1e-9, 65536},
      {10, 0, 12},  // no tolerance given: the coarsest grid
  };
  for (const auto& c : counts)
    EXPECT_EQ(qeArcSegmentsWithin(c.radius, c.error), c.n) << c.radius << " " << c.error;

  const struct {
    const char* name;
    double radius, error;
    bool byDensity;  // GetArcPointsByRadius with density 0.5 / error
  } arcs[] = {
      {"500-mil arc, writers", 250, 0.1, false},
      {"5-mil corner, writers", 5, 0.1, false},
      {"5 inch radius, writers", 5000, 0.1, false},
      {"half a pixel, 20,000 px radius", 20000, 0.5, true},
      {"half a pixel, 400 px radius", 400, 0.5, true},
  };
  for (const auto& a : arcs) {
    for (double sweep : {127.3, -200.0, 360.0}) {
      SCOPED_TRACE(std::string(a.name) + " sweep " + std::to_string(sweep));
      const qePoint c(1000, -300);
      const qePoint centre(c.x, c.y, 0, sweep > 0 ? a.radius : -a.radius);
      const qePoint start = OnCircle(c, a.radius, 33.3);
      const qePoint end = sweep == 360.0 ? start : OnCircle(c, a.radius, 33.3 + sweep);
      qeContainerVector<qePoint> points;
      int k = 0;
      ASSERT_TRUE(a.byDensity
                      ? centre.GetArcPointsByRadius(start, end, 0.5 / a.error, points, k)
                      : centre.GetArcPointsExact(start, end, qeArcSegmentsWithin(a.radius, a.error), points, k));
      EXPECT_LE(WorstOffArc(Chain(start, points, k, end), c, a.radius), a.error);
    }
  }

  // A polygon takes the count its largest arc needs: the 500-mil circle
  // in three vertices, 180 chord points between its two ends.
  qePolygon circle;
  for (const qePoint& p : {qePoint(750, 0), qePoint(500, 0, 0, 250), qePoint(750, 0)}) circle.AddPoint(p, true);
  qeContainerVector<qePoint> flat;
  int32_t count = 0;
  qeFlattenArcsWithin(circle, 0.1, &flat, count);
  ASSERT_EQ(count, 182);
  std::vector<qePoint> chain;
  for (int32_t i = 0; i < count; ++i) chain.push_back(flat.GetAt(i));
  EXPECT_LE(WorstOffArc(chain, qePoint(500, 0), 250), 0.1);
}
