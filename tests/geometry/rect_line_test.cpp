/*
 * Pins the numeric results of rectangle, line, circle and size geometry by building small shapes
 * and comparing what their methods give back. Results arrive as return values, as edits to the
 * object, or through points passed in by reference. The tests share no state and can run in any
 * order. Exact comparison is used where the arithmetic must leave no residue, and a tolerance such
 * as 1e-12 where roots or angles enter. The y axis points up, so a top edge has the larger y.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/qeCircle.h"
#include "geometry/qeLine.h"
#include "geometry/qeRect.h"
#include "geometry/qeSize.h"

using namespace qeLibrary;

namespace {

// Compares the corners as stored, without ordering them, so (3, 3, 1, 1) and (1, 1, 3, 3) count as
// different rectangles.
void ExpectRect(const qeRect& r, double x1, double y1, double x2, double y2) {
  EXPECT_EQ(r.x1, x1);
  EXPECT_EQ(r.y1, y1);
  EXPECT_EQ(r.x2, x2);
  EXPECT_EQ(r.y2, y2);
}

}  // namespace

TEST(Rect, AccessorsOnUnorderedCorners) {
  const qeRect r(5, 0, 2, 3);
  EXPECT_EQ(r.GetWidth(), 3);
  EXPECT_EQ(r.GetHeight(), 3);
  EXPECT_EQ(r.GetArea(), 9);
  // Top left takes the smaller x and the larger y, whichever corner they were stored in.
  EXPECT_EQ(r.GetTopLeft(), qePoint(2, 3));
  EXPECT_EQ(r.GetBottomRight(), qePoint(5, 0));
  EXPECT_EQ(r.GetCenter(), qePoint(3.5, 1.5));
}

TEST(Rect, MergeExtendAndEmpty) {
  qeRect a;
  a.Merge(qeRect(1, 1, 2, 2));
  ExpectRect(a, 1, 1, 2, 2);
  // A default rectangle is empty, and merging it leaves the receiver as it was; Extend below takes
  // in its zero corners instead.
  a.Merge(qeRect());
  ExpectRect(a, 1, 1, 2, 2);
  a.Extend(qeRect());
  ExpectRect(a, 0, 0, 2, 2);  // Extend has no empty test

  // With one side empty the other is returned untouched, unordered corners included. Only a merge
  // of two filled rectangles orders the result, as the third case shows.
  ExpectRect(qeRect(3, 3, 1, 1).GetMerged(qeRect()), 3, 3, 1, 1);
  ExpectRect(qeRect().GetMerged(qeRect(3, 3, 1, 1)), 3, 3, 1, 1);
  ExpectRect(qeRect(3, 3, 1, 1).GetMerged(qeRect(0, 5, 1, 6)), 0, 1, 3, 6);

  qeRect b(4, 4, 2, 2);
  b.IncludePoint(qePoint(7, 1));
  ExpectRect(b, 2, 1, 7, 4);
  b.IncludeBounds(0, 2, 3, 9);
  ExpectRect(b, 0, 1, 7, 9);
}

TEST(Rect, InsideInflateAndEdgeDistance) {
  // The receiver is tested for lying within the argument. Sticking out by 1e-6 is tolerated, by
  // 1e-5 is not.
  EXPECT_TRUE(qeRect(0, 0, 10, 10).IsInside(qeRect(0.000001, 0, 10, 10)));
  EXPECT_FALSE(qeRect(0, 0, 10, 10).IsInside(qeRect(0.00001, 0, 10, 10)));
  EXPECT_TRUE(qeRect(10, 10, 0, 0).IsInside(qeRect(-1, 11, 11, -1)));

  qeRect r(0, 0, 10, 20);
  // Mode 1 reads the amounts as percentages of the size: 10% of width 10 is 1 and 10% of height 20
  // is 2, added on both sides. Mode 0 below takes them as plain distances and also orders the
  // corners.
  r.Inflate(10, 10, 1);
  ExpectRect(r, -1, -2, 11, 22);
  qeRect s(10, 20, 0, 0);
  s.Inflate(1, 2, 0);
  ExpectRect(s, -1, -2, 11, 22);

  // Inside, the distance is to the nearest edge: 3 to the left against 5 and 7 to the others.
  // Outside a corner it is diagonal: 3 across and 4 up give 5.
  EXPECT_EQ(qeRect(0, 0, 10, 10).GetEdgeDistance(3, 5), 3);
  EXPECT_EQ(qeRect(0, 0, 10, 10).GetEdgeDistance(13, 14), 5);
}

TEST(Rect, AnchorCodes) {
  const qeRect r(10, 0, 0, 5);
  // In the low byte the high digit picks y and the low digit x, on ordered corners: 0x14 is top
  // and right, (10, 5). In the high byte the roles swap: 0x1200 takes x = 10 and the middle y,
  // 2.5. Codes outside the scheme, such as 0x99, fall back to the centre.
  struct Case {
    unsigned code;
    double x, y;
  } cases[] = {
      {0x11, 0, 5},  {0x12, 5, 5},  {0x14, 10, 5},   {0x21, 0, 2.5},    {0x24, 10, 2.5},
      {0x41, 0, 0},  {0x42, 5, 0},  {0x44, 10, 0},   {0x1100, 10, 0},   {0x1200, 10, 2.5},
      {0x1400, 10, 5}, {0x2100, 5, 0}, {0x2400, 5, 5}, {0x4100, 0, 0}, {0x4200, 0, 2.5},
      {0x4400, 0, 5}, {0x22, 5, 2.5}, {0x2200, 5, 2.5}, {0x99, 5, 2.5},
  };
  for (const Case& c : cases) {
    const qePoint p = r.GetAnchorPoint(c.code);
    EXPECT_EQ(p.x, c.x) << std::hex << c.code;
    EXPECT_EQ(p.y, c.y) << std::hex << c.code;
  }
}

TEST(Line, AnglesSlopesAndDistances) {
  EXPECT_EQ(qeLine(0, 0, 0, -1).GetAngle(QE_ANGLE_DEGREE), -90);
  EXPECT_NEAR(qeLine(0, 0, 1, 1).GetAngle(0), M_PI_4, 1e-15);
  EXPECT_TRUE(std::isinf(qeLine(1, 0, 1, 5).GetSlope()));
  EXPECT_EQ(qeLine(0, 1, 2, 5).GetSlope(), 2);
  EXPECT_EQ(qeLine(0, 1, 2, 5).GetYAtX(3), 7);
  // With true the line ends at its end points, so the nearest point is (10, 0) and the distance is
  // the root of 50. With false it runs on without end and only the height 5 counts.
  EXPECT_NEAR(qeLine(0, 0, 10, 0).GetDistanceToPoint(15, 5, true), 7.0710678118654755, 1e-12);
  EXPECT_EQ(qeLine(0, 0, 10, 0).GetDistanceToPoint(15, 5, false), 5);
  // A line of zero length has no direction, so the distance to its single point is returned: 3 and
  // 4 give 5.
  EXPECT_EQ(qeLine(2, 2, 2, 2).GetDistanceToPoint(5, 6, false), 5);
  EXPECT_TRUE(qeLine(0, 1, 9, 1.000003).IsHorizontal());
  EXPECT_TRUE(qeLine(3, 1, 3.000003, 9).IsVertical());
}

TEST(Line, SettersKeepZAndRadius) {
  qeLine l(qePoint(1, 2, 3, 4), qePoint(5, 6, 7, 8));
  // Four coordinates replace only x and y; z and r of both ends survive.
  l.Set(10, 20, 30, 40);
  EXPECT_EQ(l.start, qePoint(10, 20, 3, 4));
  EXPECT_EQ(l.end, qePoint(30, 40, 7, 8));
  l.SetStartX(-1);
  l.SetEndY(-2);
  EXPECT_EQ(l.start.x, -1);
  EXPECT_EQ(l.end.y, -2);
}

TEST(Line, PerpendicularBisectorAndShift) {
  // The returned line belongs to the caller. It starts at the midpoint, and its end only marks the
  // direction: one unit up for a horizontal line, otherwise one unit along x, so its length
  // varies.
  std::unique_ptr<qeLine> h(qeLine(0, 0, 4, 0).GetPerpendicularBisector());
  EXPECT_EQ(h->start, qePoint(2, 0));
  EXPECT_EQ(h->end, qePoint(2, 1));
  std::unique_ptr<qeLine> v(qeLine(0, 0, 0, 4).GetPerpendicularBisector());
  EXPECT_EQ(v->end, qePoint(1, 2));
  std::unique_ptr<qeLine> d(qeLine(0, 0, 2, 2).GetPerpendicularBisector());
  EXPECT_EQ(d->start, qePoint(1, 1));
  EXPECT_EQ(d->end, qePoint(2, 0));

  qeLine l(0, 0, 10, 0);
  l.Shift(3, 90);  // to the left of the direction: exactly up
  // The exact 0 fails if the cosine of 90 degrees leaves even a tiny residue.
  EXPECT_EQ(l.start.x, 0);
  EXPECT_EQ(l.start.y, 3);
  EXPECT_EQ(l.end.x, 10);
}

TEST(Line, SegmentIntersectionTable) {
  struct Case {
    const char* name;
    qeLine a, b;
    // Number of points reported: 0 for none, 1 for a crossing or touch, 2 for the ends of a shared
    // stretch. The order of those two is checked as well.
    int answer;
    qePoint first, second;
  } cases[] = {
      {"crossing", {0, 0, 2, 2}, {0, 2, 2, 0}, 1, {1, 1}, {}},
      {"overlap", {0, 0, 2, 0}, {1, 0, 3, 0}, 2, {1, 0}, {2, 0}},
      {"collinear apart", {0, 0, 1, 0}, {2, 0, 3, 0}, 0, {}, {}},
      {"parallel", {0, 0, 2, 0}, {0, 1, 2, 1}, 0, {}, {}},
      {"would cross beyond ends", {0, 0, 1, 1}, {0, 4, 4, 0}, 0, {}, {}},
      {"touching ends", {0, 0, 1, 0}, {1, 0, 2, 0}, 1, {1, 0}, {}},
      {"vertical overlap", {5, 0, 5, 4}, {5, 6, 5, 2}, 2, {5, 4}, {5, 2}},
      {"point on segment", {1, 0, 1, 0}, {0, 0, 3, 0}, 1, {1, 0}, {}},
      {"point off vertical", {0, 9, 0, 9}, {0, 0, 0, 3}, 0, {}, {}},
      {"two equal points", {2, 2, 2, 2}, {2, 2, 2, 2}, 1, {2, 2}, {}},
  };
  for (const Case& c : cases) {
    // No expected point is (-7, -7), so an output left unwritten cannot pass by chance.
    qePoint first(-7, -7), second(-7, -7);
    EXPECT_EQ(c.a.Intersect(c.b, first, second), c.answer) << c.name;
    if (c.answer >= 1) {
      EXPECT_EQ(first, c.first) << c.name;
    }
    if (c.answer == 2) {
      EXPECT_EQ(second, c.second) << c.name;
    }
  }
}

TEST(Line, IntersectionHoldsAtBasicUnitScale) {
  // Coordinates of 1e8 basic units: a float parameter cannot place the
  // crossing point within the tolerance, a double can.
  const qeLine a(1.0e8, 1.0e8, 1.0e8 + 30001, 1.0e8 + 30001);
  const qeLine b(1.0e8, 1.0e8 + 30001, 1.0e8 + 30001, 1.0e8);
  qePoint first, second;
  ASSERT_EQ(a.Intersect(b, first, second), 1);
  // Half of 30001 is 15000.5. Doubles near 1e8 lie about 1.5e-8 apart, so the tolerance of 1e-6
  // leaves room for rounding.
  EXPECT_NEAR(first.x, 1.0e8 + 15000.5, 1e-6);
  EXPECT_NEAR(first.y, 1.0e8 + 15000.5, 1e-6);
}

TEST(Circle, TangentsAndIntersections) {
  const qeCircle unit(qePoint(0, 0), 1);
  qePoint a(0, 0, 5, 6), b;
  // From (0, 2) the touching points lie at y = 1/2 and x = plus or minus the root of 3/4, the
  // right one first.
  ASSERT_TRUE(unit.GetTangentPoints(a, b, 0, 2));
  EXPECT_NEAR(a.x, 0.8660254037844386, 1e-12);
  EXPECT_NEAR(a.y, 0.5, 1e-12);
  EXPECT_EQ(a.z, 5);  // left alone
  EXPECT_NEAR(b.x, -0.8660254037844386, 1e-12);
  EXPECT_FALSE(unit.GetTangentPoints(a, b, 0, 0));
  EXPECT_FALSE(unit.GetTangentPoints(a, b, 0.2, 0.3));  // inside: no tangent
  ASSERT_TRUE(unit.GetTangentPoints(a, b, 2, 2));
  EXPECT_NEAR(a.x * a.x + a.y * a.y, 1, 1e-12);
  EXPECT_NEAR((a.x - 2) * a.x + (a.y - 2) * a.y, 0, 1e-12);  // tangent is perpendicular

  ASSERT_TRUE(unit.IntersectCircle(qeCircle(qePoint(1, 0), 1), a, b));
  EXPECT_NEAR(a.x, 0.5, 1e-12);
  EXPECT_NEAR(a.y, -0.8660254037844386, 1e-12);
  EXPECT_NEAR(b.y, 0.8660254037844386, 1e-12);
  // The centre distance 3 equals 1 + 2, so the circles touch once and both outputs receive the
  // same point.
  ASSERT_TRUE(unit.IntersectCircle(qeCircle(qePoint(3, 0), 2), a, b));
  EXPECT_EQ(a.x, 1);
  EXPECT_EQ(a.y, 0);
  EXPECT_EQ(b.x, 1);
  EXPECT_EQ(b.y, 0);
  // No intersection when the circles are too far apart, when one lies wholly inside the other, or
  // when they share a centre with different radii.
  EXPECT_FALSE(unit.IntersectCircle(qeCircle(qePoint(5, 0), 1), a, b));
  EXPECT_FALSE(unit.IntersectCircle(qeCircle(qePoint(0.1, 0), 0.2), a, b));
  EXPECT_FALSE(unit.IntersectCircle(qeCircle(qePoint(0, 0), 0.5), a, b));

  const qeCircle c(qePoint(10, 10), 5);
  // The line is not limited to its end points: it stops at x = 1, yet the hits are at 5 and 15.
  ASSERT_TRUE(c.IntersectLine(qeLine(0, 10, 1, 10), a, b));
  EXPECT_EQ(a, qePoint(5, 10));  // nearer to the start first
  EXPECT_EQ(b, qePoint(15, 10));
  ASSERT_TRUE(c.IntersectLine(qeLine(10, 30, 10, 29), a, b));
  EXPECT_EQ(a, qePoint(10, 15));
  ASSERT_TRUE(c.IntersectLine(qeLine(20, 20, 19, 19), a, b));
  EXPECT_NEAR(a.x, 10 + 5 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(b.y, 10 - 5 / std::sqrt(2.0), 1e-12);
  // The line x = 0 passes 10 from the centre, beyond the radius 5. The next line has zero length
  // and so no direction to follow.
  EXPECT_FALSE(c.IntersectLine(qeLine(0, 0, 0, 1), a, b));
  EXPECT_FALSE(c.IntersectLine(qeLine(3, 3, 3, 3), a, b));
}

TEST(Size, HoldsWidthAndHeight) {
  const qeSize s(2, 3);
  EXPECT_EQ(s.width, 2);
  EXPECT_EQ(qeSize().height, 0);
}
