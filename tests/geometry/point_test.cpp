/*
 * Pins how a point behaves as a value and as an outline vertex. Comparisons look at x, y, z and r
 * within the tolerance, whereas arithmetic yields only x and y. The radius r doubles as a marker:
 * a magnitude of at least the tolerance makes the point an arc centre, and its sign gives the
 * direction, negative for clockwise. The later cases use a point as the middle of three, to find
 * turns, straight runs and spikes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "geometry/qePoint.h"
#include "geometry/qeRect.h"

using namespace qeLibrary;

TEST(Point, EqualityIsWithinToleranceOnAllFourValues) {
  EXPECT_TRUE(qePoint(0, 0, 0, 0) == qePoint(0.000003, 0, 0, 0));
  // A difference of exactly the tolerance already makes two points unequal.
  EXPECT_FALSE(qePoint(0, 0, 0, 0) == qePoint(0.000004, 0, 0, 0));
  EXPECT_TRUE(qePoint(0, 0, 0, 0) != qePoint(0, 0, 0, 0.00001));
  EXPECT_TRUE(qePoint(0, 0, 1, 0) != qePoint(0, 0, 0, 0));
  EXPECT_EQ(qePoint(3, 4).z, 0);
  EXPECT_EQ(qePoint(3, 4, 5).r, 0);
  EXPECT_EQ(qePoint(7, -2).x, 7);  // int constructor
}

TEST(Point, OrderingComparesWithToleranceFieldByField) {
  EXPECT_FALSE(qePoint(1, 5) < qePoint(1.000001, 2));  // x equal: y decides
  EXPECT_TRUE(qePoint(1.000001, 2) < qePoint(1, 5));
  EXPECT_TRUE(qePoint(1, 2) < qePoint(2, 0));
  EXPECT_FALSE(qePoint(1, 2, 3, 4) < qePoint(1, 2, 3, 4.000001));
  EXPECT_FALSE(qePoint(1, 2, 3, 4.000001) < qePoint(1, 2, 3, 4));
  // The radius is compared with its sign, so otherwise equal arcs of opposite direction stay
  // distinct keys.
  EXPECT_TRUE(qePoint(1, 2, 3, -4) < qePoint(1, 2, 3, 4));
  std::map<qePoint, int> keyed;
  keyed[qePoint(1, 1)] = 1;
  // The map treats keys as equal when neither is less than the other, so this write replaces the
  // value 1 instead of adding an entry.
  keyed[qePoint(1.000001, 1)] = 2;  // same key within tolerance
  EXPECT_EQ(keyed.size(), 1u);
  EXPECT_EQ(keyed[qePoint(1, 1)], 2);
}

TEST(Point, ArithmeticDropsZAndRadius) {
  const qePoint a(1, 2, 3, 4), b(10, 20, 30, 40);
  // A scalar shifts x and y alike: (1, 2) + 1.5 gives (2.5, 3.5).
  const qePoint s = a + b, d = b - a, p = a + 1.5, m = a - 1.0;
  EXPECT_EQ(s.x, 11); EXPECT_EQ(s.y, 22); EXPECT_EQ(s.z, 0); EXPECT_EQ(s.r, 0);
  EXPECT_EQ(d.x, 9); EXPECT_EQ(d.y, 18); EXPECT_EQ(d.r, 0);
  EXPECT_EQ(p.x, 2.5); EXPECT_EQ(p.y, 3.5); EXPECT_EQ(p.z, 0);
  EXPECT_EQ(m.x, 0); EXPECT_EQ(m.y, 1);
}

TEST(Point, RadiusDirectionAndCircleRect) {
  qePoint p(10, 10, 0, 2.5);
  EXPECT_TRUE(p.IsArc());
  p.SetClockwise(true);
  EXPECT_EQ(p.r, -2.5);
  p.SetClockwise(false);
  EXPECT_EQ(p.r, 2.5);
  qePoint zero;
  zero.SetClockwise(true);
  // Even a zero radius takes the sign, as -0.0, which an ordinary comparison with 0 would not
  // reveal.
  EXPECT_TRUE(std::signbit(zero.r));
  EXPECT_FALSE(qePoint(0, 0, 0, 0.0000039).IsArc());
  EXPECT_TRUE(qePoint(0, 0, 0, -0.000004).IsArc());

  const qeRect box = qePoint(10, 10, 0, -2).GetCircleRect();
  EXPECT_EQ(box.x1, 8);
  // y1 holds the larger y, so callers cannot take the first corner as the minimum of both axes.
  EXPECT_EQ(box.y1, 12);
  EXPECT_EQ(box.x2, 12);
  EXPECT_EQ(box.y2, 8);
  // The z values 9 and -9 play no part: the 3-4-5 triangle alone gives 5.
  EXPECT_EQ(qePoint(0, 0, 9).GetDistance(qePoint(3, 4, -9)), 5);
}

TEST(Point, NearAndTurns) {
  EXPECT_TRUE(qePoint(0, 0, 0, 0).IsNear(0.1, qePoint(0.05, -0.05, 0.09, 0)));
  EXPECT_FALSE(qePoint(0, 0, 0, 0).IsNear(0.1, qePoint(0.1, 0, 0, 0)));  // strict
  const qePoint o(0, 0);
  // The cross product 1 * 1 - 0 * 0 is positive, which means a left turn.
  EXPECT_TRUE(o.IsLeftTurn(qePoint(1, 0), qePoint(0, 1)));
  EXPECT_FALSE(o.IsRightTurn(qePoint(1, 0), qePoint(0, 1)));
  EXPECT_TRUE(o.IsRightTurn(qePoint(0, 1), qePoint(1, 0)));
  EXPECT_FALSE(o.IsLeftTurn(qePoint(1, 0), qePoint(2, 0.000001)));  // |c| below tolerance
}

TEST(Point, StraightAndSpikeVertices) {
  const double t = QE_TOLERANCE;
  // Straight and spike are separate answers: a plain run is only straight, the arc neighbour only
  // a spike, and doubling back is both. Slopes 1 and 1.005 pass as one line, 1 and 1.5 do not.
  struct Case {
    const char* name;
    qePoint prev, self, next;
    bool straight, spike;
  } cases[] = {
      {"duplicate of previous", {1, 1}, {1, 1}, {5, 7}, true, false},
      {"horizontal run", {0, 0}, {5, 0}, {9, 0}, true, false},
      {"vertical run", {0, 0}, {0, 5}, {0, 9}, true, false},
      {"sloped run", {0, 0}, {1, 1}, {2, 2.005}, true, false},
      {"corner", {0, 0}, {5, 0}, {5, 5}, false, false},
      {"arc neighbour", {0, 0, 0, 3}, {5, 0}, {9, 0}, false, true},
      {"vertical doubling back", {0, 0}, {0, 5}, {0, 0}, true, true},
      {"sloped doubling back", {0, 0}, {2, 2}, {1, 1}, true, true},
      {"shallow bend", {0, 0}, {1, 1}, {2, 2.5}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.self.IsStraightBetween(t, c.prev, c.next), c.straight) << c.name;
    EXPECT_EQ(c.self.IsSpikeBetween(t, c.prev, c.next), c.spike) << c.name;
  }
}
